# vmrutil run: a watched child with its output as it arrives, a time limit
# that ends the child's whole tree. The tour uses a halt table of its own.
export VMR_HALT_TABLE="vexmar-halt-demo-$$"
echo
echo "# a captured pipeline"
echo "\$ vmrutil run \"printf 'pear\\napple\\nfig\\n' | sort\""
"$tool" run "printf 'pear\napple\nfig\n' | sort"
echo
echo "# a tree of sleeps under a one-second limit: the whole tree is ended"
echo "\$ vmrutil run -timeout 1 \"sh -c \\\"sleep 31.7 & sleep 31.7; wait\\\"\""
"$tool" run -timeout 1 "sh -c \"sleep 31.7 & sleep 31.7; wait\"" || echo "(exit status $?)"
left=0
for f in /proc/[0-9]*/cmdline; do
  if tr '\0' ' ' 2>/dev/null <"$f" | grep -q '^sleep 31.7'; then left=$((left + 1)); fi
done
echo "sleeps left behind: $left"
