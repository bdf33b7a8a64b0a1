// The reference of the start-up figures: a plain C++ hello-world process.
#include <iostream>

int main() {
  std::cout << "Hello, world!\n";
  return 0;
}
