# The Debian package of the suite, built by make package (cpack) from the install rules: the
# programs must be built first (the Makefile does), as packaging builds nothing itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zarv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "content tools for a bus and road-traffic simulator")
# Lines of at most 80 characters, as apt shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Four desktop programs that turn models, streets and repaints into the\n"
  "simulator's own files and edit junctions: ZarvXConv converts DirectX .x meshes\n"
  "into z3d meshes, Strelvo compiles street cross-sections into spline\n"
  "definitions, Lakivo bakes repaints into finished textures, and ZarvObjEdit\n"
  "edits the crossing paths, street pieces and traffic lights of scenery objects.\n"
  "Every program also runs from scripts without a window. A demo content folder\n"
  "comes along.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zarv developers <zarv@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZARV_HOMEPAGE})
# The libraries the binaries link come from dpkg-shlibdeps; what they open at run time
# (Mesa's drivers for drawing with and without a display, Qt's display plugins) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0, qt6-qpa-plugins")
# The file types and desktop entries take effect through these (desktops bring xdg-utils).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack adds an ldconfig call for any library under /usr/lib, the window libraries in
# /usr/lib/zarv among them; lintian only warns about it, and it does no harm.
include(CPack)
