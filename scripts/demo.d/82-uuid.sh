# vmrutil uuid: fresh identifiers.
echo
echo "# two fresh identifiers"
echo "\$ vmrutil uuid; vmrutil uuid"
"$tool" uuid
"$tool" uuid
