#pragma once
// The header the program writes at the start of a run log: a "QM-01"
// discharging at 1.50 A down to 3.00 V from 12.60 V.
#include <QByteArray>

namespace qx::test {

inline const QByteArray Qm01RunLogHeader = "-----------QX Tester Software------------\r\n"
                                           "Device:QM-01\r\n"
                                           "Mode:D-CC  1.50A  3.00V\r\n"
                                           "Begin Volt:12.60V\r\n"
                                           "------------Run Log--------------\r\n"
                                           "Time(S)\tCur(A)\tVol(V)\r\n";

} // namespace qx::test
