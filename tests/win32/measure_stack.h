/* SPDX-License-Identifier: MIT */
/* The stack check of the Windows hosts of the 32-bit DLLs: whether an
 * export removes its own arguments, as __stdcall does. */
#ifndef KESTROVA_MEASURE_STACK_H
#define KESTROVA_MEASURE_STACK_H

#include <stdint.h>

/* GetProcAddress returns one function type for all; a host keeps each
 * export as this type until it converts it to the real one. */
typedef void (*AnyFunction)(void);

#if defined(__i386__)
/* Pushes argc arguments (the last first, as a C caller does), calls fn,
 * stores its result and returns how far ESP moved over the call: 0 when
 * fn removed its own arguments, as __stdcall does; -4 * argc for a
 * function that leaves them to the caller. */
int32_t call_measuring_stack(AnyFunction fn, int32_t argc, void* const* args, int32_t* result);
__asm__(
    ".text\n"
    "_call_measuring_stack:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 12(%ebp), %ecx\n"
    "    movl 16(%ebp), %edx\n"
    "    movl %esp, %esi\n" /* ESP before the arguments; callee-saved */
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%edx,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  call *8(%ebp)\n"
    "    movl 20(%ebp), %edi\n"
    "    movl %eax, (%edi)\n"
    "    movl %esp, %eax\n"
    "    subl %esi, %eax\n"
    "    movl %esi, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");
#endif

#endif /* KESTROVA_MEASURE_STACK_H */
