/* SPDX-License-Identifier: MIT */
/* The wasm module has no entry point: its exports are the library's. This
 * file gives the executable target a source of its own. */
typedef int kestrova_wasm_no_entry;
