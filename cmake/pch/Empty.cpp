// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The precompiled headers' own target compiles them; it needs a source of its own to exist.
