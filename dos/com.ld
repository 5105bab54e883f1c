/* A DOS .COM: one segment, the image at offset 100h after the PSP.
 *
 * The compiled code addresses most statics with 16-bit displacements
 * (R_386_16), so everything it names directly must lie in the first 64 KB:
 * the image, its zeroed data and the stack, which takes the rest of those
 * 64 KB. The decoder's two large tables, which the code reaches only through
 * indexed 32-bit addresses, start at 64 KB, where the 4 GB segment limits
 * (start.S) let the code reach them. A static that lands past 64 KB and is
 * addressed the near way stops the link ("relocation truncated to fit:
 * R_386_16"), and the assert below stops it where the near part leaves too
 * little stack: the build fails, not the program. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

MIN_STACK_BYTES = 8192;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata.start)
    *(.rodata .rodata.*)
  }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : {
    *(.data.start)
    *(.data .data.*)
  }
  __image_end = .;

  /* Listed before .bss, so that its sections are not taken by .bss. */
  .far_bss 0x10000 (NOLOAD) : {
    __far_bss_start = .;
    *(.bss.decom_table .bss.table_strings)
    __far_bss_end = .;
  }
  __memory_end = .;
  __memory_paragraphs = (__memory_end + 15) / 16;

  .bss __image_end (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_top = 0xFFF0;
  ASSERT(__stack_top - __bss_end >= MIN_STACK_BYTES, "the image and its zeroed data leave less than 8 KB of stack in the first 64 KB")

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
  }
}
