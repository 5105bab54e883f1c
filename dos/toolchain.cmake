# The DOS build's compilers: Debian's clang, emitting 386 code for 16-bit
# segments (-m16), with no C or C++ library (the runtime in src/dos brings
# what the viewer needs). Used by dos/CMakeLists.txt through `make dos`.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
# No test program can be linked without the project's own linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "${DOS_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -fuse-ld=bfd -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none")
