#pragma once

// Times the data analysis end to end (reading the input list, the table, both charts drawn) for
// 10^4, 10^5 and 10^6 values, and prints the figures.
void PrintAnalysisBench();
