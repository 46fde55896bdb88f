# vmrutil reg: the persistent registry, in a folder of the build tree
# (-intstyle: without the release banner).
export VMR_REGISTRY_DIR="$build/demo-registry"
rm -rf "$VMR_REGISTRY_DIR"
reg() {
  echo "\$ vmrutil -intstyle reg$(printf ' %q' "$@")"
  "$tool" -intstyle reg "$@" 2>&1 || echo "(exit status $?)"
}
echo
echo "# the registry, kept in $VMR_REGISTRY_DIR"
key=HKEY_CURRENT_USER/Software/Vexmar/Demo
reg set "$key" Name "Demo tool"
reg set "$key" Runs 3 -int
reg set "$key/Colors" "" blue
reg get "$key"
reg get "$key" Runs
reg delete "$key" Runs
reg get "$key" Runs
reg delete "$key"
reg get HKEY_CURRENT_USER/Software/Vexmar
