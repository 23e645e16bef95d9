# The Debian package: `cpack -G DEB` in a build folder makes zepra_VERSION_ARCH.deb of what
# `cmake --install` installs, under /usr, its dependencies read from the executables by
# dpkg-shlibdeps (Debian's dpkg-dev).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zepra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text file cleaner from the 16-bit desktop, in a window and a shell")
# The long description, below the summary in Debian's control file.
set(CPACK_PACKAGE_DESCRIPTION "ZEPRA copies a text file keeping only the printable bytes 32 to 127 and
one chosen line-end byte, and breaks lines that run past a margin or past
80 characters. It was made for a 16-bit windowing platform; this package
runs the program in a desktop window (zepra_1s) and headless under a
replay script (zepra-replay), and has zepra-strip, the same conversion as
a shell command with in-place, check and keep-date options.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEPRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Files and folders as Debian installs them (root's, no group or world write), whatever the
# umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
