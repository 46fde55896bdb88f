# vmrutil zip list and zip cat: the members of a small archive and one of them
# (-intstyle keeps the release banner off the member's bytes).
work=$(mktemp -d)
mkdir -p "$work/src/docs"
printf 'Vexmar demo archive\n' >"$work/src/README"
printf 'first note\nsecond note\n' >"$work/src/docs/notes.txt"
(cd "$work/src" && zip -q -r ../demo.zip README docs)
echo
echo "# a demo archive"
echo "\$ vmrutil zip list demo.zip"
(cd "$work" && "$tool" zip list demo.zip)
echo "\$ vmrutil zip cat demo.zip docs/notes.txt"
(cd "$work" && "$tool" zip cat demo.zip docs/notes.txt)
rm -rf "$work"
