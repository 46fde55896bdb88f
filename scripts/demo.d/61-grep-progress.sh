# vmrutil grep over a generated file of 40 MiB: its progress on standard
# error (here a pipe, so a line every 10 %; on a terminal one line redrawn).
work=$(mktemp -d)
head -c 41943040 /dev/zero | tr '\0' 'a' | fold -w 79 >"$work/big.txt"
echo "the needle" >>"$work/big.txt"
echo
echo "# searching $(($(wc -c <"$work/big.txt") / 1048576)) MiB, the progress on standard error"
echo "\$ vmrutil grep -c needle big.txt"
(cd "$work" && "$tool" -intstyle grep -c needle big.txt 2>&1 | cat)
rm -rf "$work"
