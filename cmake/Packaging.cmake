# "cpack -G DEB" in the build folder: a Debian package of the installed files, its library
# dependencies computed by dpkg-shlibdeps from the programs.
set(CPACK_PACKAGE_NAME lumetag)
set(CPACK_PACKAGE_VENDOR "The Lumetag developers")
set(CPACK_PACKAGE_CONTACT "The Lumetag developers <developers@lumetag.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "metadata editor for photos, audio and video")
set(CPACK_PACKAGE_DESCRIPTION "Lumetag shows and changes the metadata of photos (capture dates, GPS, \
descriptive and camera fields, EXIF, GPS and IPTC removal), audio tags and video tags. lumetag-cli \
runs the same operations from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.lumetag.app/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg, libheif and libgeonames are opened at run time (they are not linked), so dpkg-shlibdeps
# cannot see them: their packages by the major versions of the headers built against.
set(_opened_depends "")
foreach(_lib avformat avcodec avutil)
  string(REGEX MATCH "^[0-9]+" _major "${FFMPEG_lib${_lib}_VERSION}")
  if(NOT _major)
    message(FATAL_ERROR "no version of lib${_lib} from pkg-config")
  endif()
  list(APPEND _opened_depends "lib${_lib}${_major}")
endforeach()
# libheif likewise.
string(REGEX MATCH "^[0-9]+" _major "${LIBHEIF_VERSION}")
list(APPEND _opened_depends "libheif${_major}")
list(APPEND _opened_depends libgeonames0)
list(JOIN _opened_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Loaded at run time, so no linked library names them: playback and the extra image formats.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-good, gstreamer1.0-libav, qt6-image-formats-plugins")
include(CPack)
