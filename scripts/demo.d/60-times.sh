# vmrutil times: the clock, this run's processor and elapsed time, run statistics.
echo "\$ vmrutil times"
"$tool" -intstyle times
