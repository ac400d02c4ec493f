# One emulation run (bench/fleet/emulate.py): the server's and the fleet's requests per
# second above, open connections and calls in flight below; the event shaded.
#   gnuplot -e "data='run.csv'" -e "image='run.png'" -e "heading='...'" \
#           -e "event_start=20" -e "event_end=50" -e "top=2000" plot_fleet.gp
# The upper panel stops at `top` (five times the fleet's steady rate), so that the steady
# lines stay readable; a peak above it is in the run's figures.
set terminal pngcairo size 1100,760 font ",10"
set output image
set datafile separator ","
set key autotitle columnhead outside right top
set multiplot layout 2,1 title heading
set grid
set lmargin at screen 0.07
set rmargin at screen 0.70
set xlabel "seconds"
if (event_end > event_start) {
  set object 1 rectangle from event_start, graph 0 to event_end, graph 1 \
    fillcolor rgb "#ffe0e0" fillstyle solid 0.5 noborder behind
}
set ylabel "per second"
set yrange [0:top]
plot data using "second":"arrived" with lines lw 2 title "arrived at the server", \
     "" using "second":"answered" with lines lw 2 title "goodput (answered, caller waiting)", \
     "" using "second":"gone" with lines title "answered, caller gone", \
     "" using "second":"status_503" with lines title "503", \
     "" using "second":"succeeded" with lines lw 2 dt 2 title "fleet: calls succeeded", \
     "" using "second":"sent" with lines dt 3 title "fleet: requests sent", \
     "" using "second":"retries" with lines title "fleet: retries"
set ylabel "count"
set yrange [0:*]
plot data using "second":"connections" with lines lw 2 title "open connections to nginx", \
     "" using "second":"upstream" with lines title "nginx to the local server", \
     "" using "second":"in_flight" with lines title "fleet: calls in flight", \
     "" using "second":"waiting" with lines title "server: queued or in service"
unset multiplot
