# vmrutil info and msgs: the installation, its look-ups and its catalogues.
# A personal tree whose colors.txt overrides the installation's.
personal="$build/demo-personal"
mkdir -p "$personal/data"
printf 'cyan\nmagenta\n' > "$personal/data/colors.txt"
echo "\$ MYVEXMAR=$personal vmrutil info"
MYVEXMAR="$personal" "$tool" info
echo
echo "\$ MYVEXMAR=$personal vmrutil info -find colors.txt"
MYVEXMAR="$personal" "$tool" info -find colors.txt
echo
echo "\$ LANGUAGE=japanese vmrutil info"
LANGUAGE=japanese "$tool" info
echo
echo "\$ env -u VEXMAR vmrutil info   # the diagnostic command still runs"
env -u VEXMAR "$tool" info
echo
echo "\$ vmrutil msgs vmrutil | head -n 12"
{ "$tool" msgs vmrutil || true; } | head -n 12
