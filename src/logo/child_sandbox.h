// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the logo painter shuts itself out of once it has loaded what it needs and
// before it reads a byte from outside. For good: nothing undoes it in the process.
//
// Linux: no_new_privs; Landlock (kernel 5.13 and later) handles every file-system
// access right it knows and grants none, so no path opens, reads, lists, is made or
// removed; a seccomp filter (libseccomp) refuses sockets, starting programs, new
// processes (threads stay possible), tracing, mounting, namespaces, io_uring and
// raising a resource limit. On a kernel without Landlock the same filter refuses
// every open of a path as well, which closes the file system less finely (a path
// can still be looked at with stat) but still keeps every file's contents out.
//
// macOS: the painter inherits the app's App Sandbox and enters the system's "pure
// computation" profile on top (no file, no network, no other process).
// Windows: the app puts the painter in a Job object (memory, processor time, kept
// off the desktop's shared state); nothing is done here.
namespace ChildSandbox {

// False when the process could not be shut in: it must then draw nothing.
bool enter();
// Whether the kernel enforced Landlock on the last enter().
bool hasLandlock();

}
