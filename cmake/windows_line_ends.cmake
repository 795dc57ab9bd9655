# Copies a text file with Windows's line ends, its @NAME@ variables given with -D replaced:
#   cmake [-DNAME=VALUE...] -DIN=FILE -DOUT=FILE -P windows_line_ends.cmake
file(READ ${IN} text)
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
