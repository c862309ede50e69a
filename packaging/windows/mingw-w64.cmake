# Cross-building for 64-bit Windows with MinGW-w64 (POSIX threads), used by scripts/windows for
# the program, its tests and the libraries under it (Qt and the rest, built from Debian's sources).
# SOMRAT_WINDOWS_PREFIX (a cache variable or the environment) names the folder those libraries are
# installed into; SOMRAT_WINE_RUN the script that runs a built program under Wine for ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SOMRAT_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SOMRAT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SOMRAT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SOMRAT_MINGW}-windres)
set(CMAKE_AR ${SOMRAT_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SOMRAT_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT SOMRAT_WINDOWS_PREFIX AND DEFINED ENV{SOMRAT_WINDOWS_PREFIX})
  set(SOMRAT_WINDOWS_PREFIX "$ENV{SOMRAT_WINDOWS_PREFIX}")
endif()
set(SOMRAT_WINDOWS_PREFIX "${SOMRAT_WINDOWS_PREFIX}" CACHE PATH "Libraries built for Windows")
# try_compile projects see only the environment: pass the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SOMRAT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${SOMRAT_MINGW} ${SOMRAT_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${SOMRAT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config finds only the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${SOMRAT_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${SOMRAT_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's tools (moc, rcc, uic) are the host's, of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# ctest runs the tests through Wine.
if(NOT SOMRAT_WINE_RUN AND DEFINED ENV{SOMRAT_WINE_RUN})
  set(SOMRAT_WINE_RUN "$ENV{SOMRAT_WINE_RUN}")
endif()
if(SOMRAT_WINE_RUN)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SOMRAT_WINE_RUN}" CACHE FILEPATH "")
endif()
