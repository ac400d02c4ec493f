# Throughput and CPU per call against the thread count, every client, for one
# libcurl and one transport, a row per operation (tenant query, token request). Points are
# the medians of the rounds, bars their min-max range. T is on a logarithmic axis;
# cpprestsdk's CPU per call, ten times the others', has its own axis on the right so
# that the gap between the libcurl clients stays visible.
#   gnuplot -e "dir='PLOT_DIR'; transport='http'; label='libcurl 8.14.1'; threads='1 8 64 256';
#               ops='tenant token'; run_clients='library anchor cpprest'; out='x.png'" plot_load.gp
set terminal pngcairo size 1400,(100 + 450 * words(ops)) font "DejaVu Sans,11"
set output out
set datafile missing NaN
set logscale x 2
set grid xtics ytics
set key outside right top
set xlabel "threads (T)"
set xtics ()
do for [i = 1:words(threads)] { set xtics add (word(threads, i) real(word(threads, i))) }
set offsets graph 0.05, graph 0.05, 0, 0
set yrange [0:*]
clients = "library anchor curlpp cpprest ceiling"
colors = "#d62728 #1f77b4 #2ca02c #9467bd #7f7f7f"
# The first column of client i's figure (rps at 0, CPU at 3).
col(i, figure) = 2 + 6 * (i - 1) + figure

set multiplot layout words(ops),2 title sprintf("%s, %s: medians of the rounds, bars min-max", label, transport)
do for [op in ops] {
  file = sprintf("%s/%s-%s.dat", dir, op, transport)
  set title sprintf("%s: throughput", op)
  set ylabel "requests/s"
  unset y2tics
  unset y2label
  plot for [i = 1:5] file using 1:(column(col(i, 0))):(column(col(i, 1))):(column(col(i, 2))) \
    with yerrorlines lw 2 pt 7 lc rgb word(colors, i) title word(clients, i)
  set title sprintf("%s: CPU per call", op)
  set ylabel "CPU us per request"
  set y2tics
  set y2range [0:*]
  set y2label "cpprest: CPU us per request"
  if (strstrt(run_clients, "cpprest") > 0) {
    plot for [i in "1 2 3 5"] file \
        using 1:(column(col(i, 3))):(column(col(i, 4))):(column(col(i, 5))) \
        with yerrorlines lw 2 pt 7 lc rgb word(colors, i + 0) title word(clients, i + 0), \
      file using 1:(column(col(4, 3))):(column(col(4, 4))):(column(col(4, 5))) axes x1y2 \
        with yerrorlines lw 2 dt 2 pt 7 lc rgb word(colors, 4) title "cpprest (right axis)"
  } else {
    unset y2tics
    unset y2label
    plot for [i in "1 2 3 5"] file \
        using 1:(column(col(i, 3))):(column(col(i, 4))):(column(col(i, 5))) \
        with yerrorlines lw 2 pt 7 lc rgb word(colors, i + 0) title word(clients, i + 0)
  }
}
unset multiplot
