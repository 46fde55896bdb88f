# vmrutil grep: the library's regular expressions over the demo's catalogues.
echo
echo "# searching the demo installation's message catalogues"
msgs="$VEXMAR/base/msgs/usenglish"
echo "\$ vmrutil grep -n 'Catalogue' vmrutil.msg"
( cd "$msgs" && "$tool" grep -n 'Catalogue' vmrutil.msg )
echo "\$ vmrutil grep -c '^[0-9]+ [A-Z][a-z]*' Portability.msg vmrutil.msg"
( cd "$msgs" && "$tool" grep -c '^[0-9]+ [A-Z][a-z]*' Portability.msg vmrutil.msg )
echo "\$ vmrutil grep -i -n 'command line error' Portability.msg"
( cd "$msgs" && "$tool" grep -i -n 'command line error' Portability.msg )
echo "\$ vmrutil grep 'x[' Portability.msg                      # a pattern that does not compile"
( cd "$msgs" && "$tool" grep 'x[' Portability.msg 2>&1 ) || echo "(exit status $?)"
