# What every build of the viewer shares (the native one in CMakeLists.txt,
# the browser's in web/CMakeLists.txt): the language, the warnings, the
# viewer's sources and its version header. Included with VISTARO_ROOT set to
# the source tree's root.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

set(VISTARO_WARNINGS -Wall -Wextra)
# The project's own sources are held to a wider set than tests and tools.
set(VISTARO_STRICT_WARNINGS -Wshadow -Wconversion -Wno-sign-conversion -Wold-style-cast)

# The viewer: driver, GIF input, LZW decoder, video output.
file(GLOB VISTARO_PROGRAM_SOURCES CONFIGURE_DEPENDS
  ${VISTARO_ROOT}/src/viewer/driver/*.cpp ${VISTARO_ROOT}/src/viewer/gif/*.cpp
  ${VISTARO_ROOT}/src/viewer/lzw/*.cpp ${VISTARO_ROOT}/src/viewer/video/*.cpp)
# The emulated PC that runs it on Linux and in the browser.
file(GLOB VISTARO_PC_SOURCES CONFIGURE_DEPENDS ${VISTARO_ROOT}/src/pc/*.cpp)

# The version has its one home in the project() line of CMakeLists.txt,
# read from there by every build (the browser's is a project of its own).
file(STRINGS ${VISTARO_ROOT}/CMakeLists.txt VISTARO_PROJECT_LINE REGEX "^project\\(vistaro VERSION ")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" VISTARO_VERSION "${VISTARO_PROJECT_LINE}")
configure_file(${VISTARO_ROOT}/src/viewer/driver/version.h.in ${CMAKE_BINARY_DIR}/generated/viewer/driver/version.h
               @ONLY)
