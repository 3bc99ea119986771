/* The blobs behind `textTable`. tools/make-installer assembles this with WITH_PAYLOAD, in a directory that holds one
 * file for each blob. Without it the blobs are empty, which serves programs that are not installers. */

    .macro label name
    .globl \name, _\name
\name:
_\name:
    .endm

    .macro blob name, alignment
    label \name\()TableStart
#ifdef WITH_PAYLOAD
    .incbin "\name"
#endif
.L\name\()DataEnd:
    .fill (-(. - \name\()TableStart)) & (\alignment - 1), 1, 0
    label \name\()TableEnd
    .endm

    .macro size name
    .globl \name\()TableSize
\name\()TableSize:
    .long .L\name\()DataEnd - \name\()TableStart
    .endm

    .section .rodata
    .balign 4
    blob Manifest, 1
    blob VxWorks, 4
    blob ApplOut, 4
    blob Hsp, 4

    .balign 4
    size VxWorks
    size ApplOut
    size Hsp

    .section .note.GNU-stack, "", %progbits
