# Every third-party library of the suite, found once, here. A missing one stops the
# configure step and names the Debian package that provides it (scripts/install-deps.sh
# installs them all).

function(zarv_require found what packages)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install ${packages} (scripts/install-deps.sh installs every package the build needs)")
  endif()
endfunction()

find_package(Threads REQUIRED)

find_package(assimp QUIET)
zarv_require(assimp_FOUND "Assimp (the .x importer)" "libassimp-dev")

find_library(ZARV_SQUISH_LIBRARY squish)
zarv_require(ZARV_SQUISH_LIBRARY "libsquish (DXT textures)" "libsquish-dev")

find_path(ZARV_STB_INCLUDE_DIR stb/stb_image.h)
zarv_require(ZARV_STB_INCLUDE_DIR "stb_image (PNG, JPEG and TGA reading)" "libstb-dev")

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL QUIET COMPONENTS OpenGL GLX EGL)
zarv_require(OpenGL_OpenGL_FOUND "OpenGL" "libgl-dev")
zarv_require(OpenGL_GLX_FOUND "GLX (OpenGL on an X display)" "libgl-dev")
# EGL draws offscreen without any X display (Mesa's surfaceless platform).
zarv_require(OpenGL_EGL_FOUND "EGL (OpenGL without an X display)" "libegl-dev libegl-mesa0")

find_package(OpenAL QUIET)
zarv_require(OPENAL_FOUND "OpenAL Soft (sound output)" "libopenal-dev")

find_package(X11 QUIET)
zarv_require(X11_FOUND "Xlib" "libx11-dev")

if(ZARV_TOOLS)
  find_package(Qt6 QUIET COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Test)
  zarv_require(Qt6_FOUND "Qt 6 (Widgets, OpenGL, Test)" "qt6-base-dev libqt6opengl6-dev")
  # The JSON reports of ZarvObjEdit's batch check.
  find_package(nlohmann_json 3 QUIET)
  zarv_require(nlohmann_json_FOUND "nlohmann-json 3" "nlohmann-json3-dev")
endif()

if(ZARV_TESTS)
  find_package(GTest QUIET)
  zarv_require(GTest_FOUND "GoogleTest" "libgtest-dev libgmock-dev")
endif()

if(ZARV_BENCH)
  find_package(benchmark QUIET)
  zarv_require(benchmark_FOUND "Google Benchmark" "libbenchmark-dev")
endif()
