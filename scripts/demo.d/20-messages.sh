# vmrutil say and the command line: every kind of message, usage errors.
echo
echo "# every kind of message, as the suite's tools write them"
for kind in status info warning error debug internal; do
  echo "\$ vmrutil say $kind \"...\""
  "$tool" say "$kind" "Message of kind $kind from the demo." 2>&1
done
echo
echo "# the command line is matched against the format string of vmrutil (vmrutil -help above)"
echo "\$ vmrutil say loud \"...\"        # a usage error: the error, then the usage line"
"$tool" say loud "Not a kind." 2>&1 || echo "(exit status $?)"
echo "\$ vmrutil frobnicate"
"$tool" frobnicate 2>&1 || echo "(exit status $?)"
echo "\$ LANGUAGE=japanese vmrutil frobnicate"
LANGUAGE=japanese LC_ALL=C.UTF-8 "$tool" frobnicate 2>&1 || echo "(exit status $?)"
echo "\$ vmrutil say fatal \"...\""
"$tool" say fatal "A fatal message ends the process." 2>&1 || echo "(exit status $?)"
