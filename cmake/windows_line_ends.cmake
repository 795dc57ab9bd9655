# Copies a text file with Windows's line ends: cmake -DIN=FILE -DOUT=FILE -P windows_line_ends.cmake
file(READ ${IN} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
