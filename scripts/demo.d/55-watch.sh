# vmrutil watch: one status message per change of a watched file, on the
# console and, with -log, in a log file as well.
watchdir=$(mktemp -d)
notes="$watchdir/notes.txt"
echo "first line" >"$notes"
echo
echo "# a watched file grows, gets a new version, a new mode, is deleted and re-created"
echo "\$ vmrutil watch -log watch.log notes.txt &"
"$tool" watch -log "$watchdir/watch.log" "$notes" >"$watchdir/console.txt" 2>&1 &
watcher=$!
for _ in $(seq 100); do
  grep -q "^Watching" "$watchdir/console.txt" 2>/dev/null && break
  sleep 0.05
done
pause() { sleep 0.3; }
echo "second line" >>"$notes"; pause
printf 'a longer\nnew version\n' >"$watchdir/notes.new"; mv "$watchdir/notes.new" "$notes"; pause
chmod 600 "$notes"; pause
rm "$notes"; pause
: >"$notes"; pause
kill -INT "$watcher"
wait "$watcher" || true
echo "# what the console showed"
sed "s|$watchdir/||g" "$watchdir/console.txt"
echo "# what the log file holds"
sed "s|$watchdir/||g" "$watchdir/watch.log"
rm -rf "$watchdir"
