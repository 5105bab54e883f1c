# The program's start-up as a DOS .COM: DOS loads the image at offset 100h
# of the program's segment (CS = DS = ES = SS = the PSP) and jumps here.
#
# The compiled code is 32-bit code run in 16-bit segments: its pointers are
# 32-bit offsets from the program's segment, which reach past 64 KB (the far
# heap, video memory) only with segment limits of 4 GB ("unreal" mode). So
# the start-up checks, in code that any 8086 runs, that the processor is a
# 386 or later and in real mode, and DOS 3.3 or later; gives the program's
# memory block the size the image needs; raises the data segments' limits;
# and calls dos_start (entry.cpp), which never returns.
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	# An 8086 keeps FLAGS bits 12-15 set; a 286 in real mode keeps them clear.
	pushf
	pop	%ax
	mov	%ax, %cx
	and	$0x0fff, %ax
	push	%ax
	popf
	pushf
	pop	%ax
	and	$0xf000, %ax
	cmp	$0xf000, %ax
	je	.Lnot_386
	mov	%cx, %ax
	or	$0xf000, %ax
	push	%ax
	popf
	pushf
	pop	%ax
	push	%cx
	popf
	test	$0xf000, %ax
	jz	.Lnot_386
	# 286 instructions from here on. In virtual-8086 mode (EMM386, a DOS box
	# of Windows) the limits cannot be raised.
	smsw	%ax
	test	$1, %al
	jnz	.Lvirtual_8086
	mov	$0x30, %ah
	int	$0x21
	cmp	$3, %al
	jb	.Lold_dos
	ja	.Ldos_ok
	cmp	$30, %ah
	jb	.Lold_dos
.Ldos_ok:
	# The block DOS gave the .COM (usually all free memory) shrinks to what the
	# image, its zeroed data, the stack and the tables above it take.
	mov	$__memory_paragraphs, %bx
	mov	$0x4a, %ah
	int	$0x21
	jc	.Lno_memory
	# 386 code from here on.
	movl	$__stack_top, %esp
	cld
	xorl	%ebp, %ebp
	call	raise_segment_limits
	calll	dos_start
	# dos_start never returns.
	mov	$0x4c01, %ax
	int	$0x21

.Lnot_386:
	mov	$.Lmessage_386, %dx
	jmp	.Lfail
.Lvirtual_8086:
	mov	$.Lmessage_v86, %dx
	jmp	.Lfail
.Lold_dos:
	mov	$.Lmessage_dos, %dx
	jmp	.Lfail
.Lno_memory:
	mov	$.Lmessage_memory, %dx
.Lfail:
	mov	$0x09, %ah
	int	$0x21
	mov	$0x4c01, %ax
	int	$0x21

# Loads DS, ES, FS and GS once in protected mode with a 4 GB flat descriptor
# and returns to real mode: the limits stay, the bases become the program's
# segment again. Called again after every interrupt (interrupt.cpp), in case
# a BIOS or a driver that switched modes left 64 KB limits behind.
	.globl raise_segment_limits
raise_segment_limits:
	pushl	%eax
	pushl	%ebx
	pushf
	xorl	%eax, %eax
	mov	%cs, %ax
	shll	$4, %eax
	addl	$.Lgdt, %eax
	movl	%eax, .Lgdt_pointer + 2
	cli
	lgdtl	.Lgdt_pointer
	movl	%cr0, %eax
	orb	$1, %al
	movl	%eax, %cr0
	jmp	1f
1:	mov	$8, %bx
	mov	%bx, %ds
	mov	%bx, %es
	mov	%bx, %fs
	mov	%bx, %gs
	andb	$0xfe, %al
	movl	%eax, %cr0
	jmp	2f
2:	mov	%cs, %bx
	mov	%bx, %ds
	mov	%bx, %es
	mov	%bx, %fs
	mov	%bx, %gs
	popf
	popl	%ebx
	popl	%eax
	ret

# Interrupt 24h, DOS's critical error: Fail (AL = 3), so that the call that
# met the failing disk returns an error to the program, which stops in its
# own way, instead of DOS asking Abort, Retry, Fail.
	.globl critical_error_entry
critical_error_entry:
	mov	$3, %al
	iret

# Interrupt 23h, Ctrl-Break: the program's handler through break_entry
# (entry.cpp), which ends the program when the handler says so; otherwise
# the DOS call that noticed the break goes on.
	.globl break_interrupt_entry
break_interrupt_entry:
	pushal
	push	%ds
	push	%es
	mov	%cs, %ax
	mov	%ax, %ds
	mov	%ax, %es
	movzwl	%sp, %esp
	cld
	calll	break_entry
	pop	%es
	pop	%ds
	popal
	iret

	.section .rodata.start, "a"
.Lmessage_386:
	.ascii	"Vistaro needs a 386 or later processor.\r\n$"
.Lmessage_v86:
	.ascii	"Vistaro cannot run in virtual-8086 mode (under EMM386 or in a Windows DOS box): it needs real mode.\r\n$"
.Lmessage_dos:
	.ascii	"Vistaro needs DOS 3.3 or later.\r\n$"
.Lmessage_memory:
	.ascii	"Not enough memory to run Vistaro.\r\n$"

	.section .data.start, "aw"
	.balign	8
.Lgdt:
	.quad	0
	# Data, base 0, limit 4 GB (granularity 4 KB), writable.
	.word	0xffff, 0
	.byte	0, 0x92, 0x8f, 0
.Lgdt_pointer:
	.word	15
	.long	0

	.section .note.GNU-stack, "", @progbits
