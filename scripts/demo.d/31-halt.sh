# vmrutil halt: the halt table, and a halt request that stops a background run.
export VMR_HALT_TABLE="${VMR_HALT_TABLE:-vexmar-halt-demo-$$}"
echo
echo "# a background run, then the halt table and a halt request to it"
echo "\$ vmrutil run \"sleep 30\" &"
"$tool" run "sleep 30" &
runner=$!
for _ in $(seq 100); do
  "$tool" halt list 2>/dev/null | grep -q "^[0-9].* $runner " && break
  sleep 0.05
done
echo "\$ vmrutil halt list"
"$tool" halt list
echo "\$ vmrutil halt send vmrutil"
"$tool" halt send vmrutil
status=0
wait "$runner" || status=$?
echo "(the background run ended with exit status $status)"
rm -f "/dev/shm/$VMR_HALT_TABLE"
unset VMR_HALT_TABLE
