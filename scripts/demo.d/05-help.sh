# vmrutil's help files, command files and banner.
echo "\$ cat tour.cmd"
cat "$VEXMAR/tour.cmd"
echo "\$ vmrutil @tour.cmd"
"$tool" "@$VEXMAR/tour.cmd"
echo
echo "\$ vmrutil -help"
"$tool" -help
echo
echo "\$ vmrutil info -help"
"$tool" info -help
echo
echo "\$ vmrutil @missing.cmd say info hello   # a missing command file is an error"
"$tool" @missing.cmd say info hello || echo "(exit $?)"
echo
echo "\$ vmrutil -intstyle say info hello   # no release banner"
"$tool" -intstyle say info hello
echo
