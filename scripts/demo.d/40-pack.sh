# vmrutil pack and unpack: a text as compression records, plain, armoured
# and enciphered; each record file's first header, then unpacked and compared.
# -intstyle keeps the release banner out of the tour.
work=$(mktemp -d)
for i in $(seq 1 4000); do echo "line $i of the demo text, packed into records"; done >"$work/text.txt"
echo
echo "# a text of $(wc -c <"$work/text.txt") bytes packed three ways"
for mode in "" "-mime" "-encrypt"; do
  # shellcheck disable=SC2086
  echo "\$ vmrutil -intstyle pack ${mode:+$mode }text.txt text.rec"
  # shellcheck disable=SC2086
  (cd "$work" && "$tool" -intstyle pack $mode text.txt text.rec)
  echo "  first header: \"$(head -c 24 "$work/text.rec")\""
  (cd "$work" && "$tool" -intstyle unpack text.rec back.txt)
  cmp -s "$work/text.txt" "$work/back.txt" && echo "  unpacked: the same bytes"
done
rm -rf "$work"
