# Throughput and CPU per call against the thread count, every client, for one
# libcurl and one transport: tenant query above, token request below. Points are
# the medians of the rounds, bars their min-max range; both axes are logarithmic
# (cpprestsdk and the ceiling lie far from the libcurl clients).
#   gnuplot -e "dir='PLOT_DIR'; transport='http'; label='libcurl 8.14.1'; threads='1 8 64 256';
#               out='x.png'" plot_load.gp
set terminal pngcairo size 1400,1000 font "DejaVu Sans,11"
set output out
set datafile missing NaN
set logscale x 2
set logscale y
set grid xtics ytics mytics
set key outside right top
set xlabel "threads (T)"
set xtics ()
do for [t in threads] { set xtics add (t + 0) }
clients = "library anchor curlpp cpprest ceiling"
colors = "#d62728 #1f77b4 #2ca02c #9467bd #7f7f7f"
# The first column of client i's figure (rps at 0, CPU at 3).
col(i, figure) = 2 + 6 * (i - 1) + figure

set multiplot layout 2,2 title sprintf("%s, %s: medians of the rounds, bars min-max", label, transport)
do for [op in "tenant token"] {
  file = sprintf("%s/%s-%s.dat", dir, op, transport)
  set title sprintf("%s: throughput", op)
  set ylabel "requests/s"
  plot for [i = 1:5] file using 1:(column(col(i, 0))):(column(col(i, 1))):(column(col(i, 2))) \
    with yerrorlines lw 2 pt 7 lc rgb word(colors, i) title word(clients, i)
  set title sprintf("%s: CPU per call", op)
  set ylabel "CPU us per request"
  plot for [i = 1:5] file using 1:(column(col(i, 3))):(column(col(i, 4))):(column(col(i, 5))) \
    with yerrorlines lw 2 pt 7 lc rgb word(colors, i) title word(clients, i)
}
unset multiplot
