# vmrutil info and msgs: the installation and its catalogues.
echo "\$ vmrutil info"
"$tool" info
echo
echo "\$ vmrutil msgs vmrutil"
"$tool" msgs vmrutil
