# Cross toolchain: clang for x86_64-w64-mingw32 against Debian's mingw-w64,
# linked statically so the binaries import nothing but system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_ASM_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)

# Debian names the mingw GCC folder "12-posix", which clang does not find by
# itself: point it at the runtime and libstdc++ headers explicitly.
execute_process(COMMAND ${triple}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(mingw_gcc_dir "${mingw_libgcc}" DIRECTORY)
set(MINGW_GCC_DIR "${mingw_gcc_dir}" CACHE PATH "mingw GCC runtime folder")

set(cxx_includes "-isystem ${mingw_gcc_dir}/include/c++ -isystem ${mingw_gcc_dir}/include/c++/${triple} -isystem ${mingw_gcc_dir}/include/c++/backward")
# mingw GCC compares type_info by name out of line; clang must agree or
# libstdc++ and inline code define the same symbol twice.
set(CMAKE_CXX_FLAGS_INIT "${cxx_includes} -fms-extensions -D__GXX_TYPEINFO_EQUALITY_INLINE=0")
set(CMAKE_C_FLAGS_INIT "-fms-extensions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static -L${mingw_gcc_dir} -lwinpthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -L${mingw_gcc_dir} -lwinpthread")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -L${mingw_gcc_dir} -lwinpthread")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests run under Wine, through the project's launcher for 64-bit programs.
# Tests that start Windows programs themselves find it first on PATH.
get_filename_component(WINE_BIN_DIR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-bin ABSOLUTE)
set(WINE_PROGRAM ${WINE_BIN_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
