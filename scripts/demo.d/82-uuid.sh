# vmrutil uuid: fresh identifiers.
echo
echo "# two fresh identifiers"
echo "\$ vmrutil -intstyle uuid; vmrutil -intstyle uuid"
"$tool" -intstyle uuid
"$tool" -intstyle uuid
