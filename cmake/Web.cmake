# The WebAssembly build (configured through emcmake): every compile and link flag that the
# browser and node builds need, in one place. Included by the root CMakeLists.txt when
# EMSCRIPTEN is defined.

# No desktop front end, no GoogleTest and no Google Benchmark in the browser.
set(BT_DESKTOP OFF CACHE BOOL "" FORCE)
set(BT_TESTS OFF CACHE BOOL "" FORCE)
set(BT_BENCH OFF CACHE BOOL "" FORCE)
set(BT_SANITIZE OFF CACHE BOOL "" FORCE)

# Exceptions as WebAssembly exceptions: smaller and faster than the JavaScript emulation.
# Link-time optimisation: the bot plays about 5% faster for about 10 s more per program linked.
# No tail calls, SIMD or threads: the module needs only exception handling (Chrome 95,
# Firefox 100, Safari 15.2 and later).
add_compile_options(-fwasm-exceptions -flto)
# Its libc++ has the coroutine types only as <experimental/coroutine> (engine/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -flto -sALLOW_MEMORY_GROWTH=1)

# The header-only libraries the engine uses, from the build machine's Debian packages, without
# putting /usr/include (glibc's headers) on the compiler's path: a folder of links to just them.
set(BT_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${BT_WEB_HEADERS})
foreach(dir nlohmann stb fast_float)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the packages of tools/deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${BT_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${BT_WEB_HEADERS})

# find_package(nlohmann_json) finds the module in cmake/web instead of the host's package.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/web)
