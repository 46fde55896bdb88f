# vmrutil host: IPv4 look-up, and the code of a name that cannot resolve.
echo
echo "# host look-up"
for name in localhost 127.0.0.1 "$(printf 'x%.0s' {1..64}).example"; do
  echo "\$ vmrutil -intstyle host $name"
  "$tool" -intstyle host "$name" 2>&1 || echo "(exit status $?)"
done
