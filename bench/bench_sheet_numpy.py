# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The experiment sheet benchmark's peer: NumPy reads the same CSV (a heading row, then readings)
# and computes each column's mean and sample standard deviation, timed inside Python without the
# interpreter's start and the import. Prints the milliseconds, then the figures of the first
# column, to be held against the sheet's.
import sys
import time

import numpy as np

start = time.perf_counter()
data = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1)
means = data.mean(axis=0)
sds = data.std(axis=0, ddof=1)
ms = (time.perf_counter() - start) * 1000
print(ms)
print(repr(means[0]), repr(sds[0]))
