# The farm bench's times as a plot: gnuplot bench/plots/farm_chunks.gp, from the repository root,
# after bench/farm_bench.sh has written bench/plots/farm_chunks.dat.
set terminal pngcairo size 900,560 font "sans,11"
set output "bench/plots/farm_chunks.png"
set title "The whole 1080p60 demo (1801 frames) as a Slurm array job on one 8-core machine"
set xlabel "chunks (array tasks), the 8 cores split among them"
set ylabel "seconds"
set logscale x 2
set xtics (1, 2, 4, 8)
set xrange [0.9:9]
set yrange [0:*]
set key top right
set grid ytics
# The first row's render time, shared by as many machines as chunks: what more machines would give.
first = system("awk '!/^#/ { print $3; exit }' bench/plots/farm_chunks.dat") + 0
plot "bench/plots/farm_chunks.dat" using 1:5 with linespoints lw 2 pt 7 title "render and join", \
     "" using 1:3 with linespoints lw 2 pt 5 title "render (the array job)", \
     "" using 1:4 with linespoints lw 2 pt 9 title "join job (Slurm's start of it included)", \
     "" using 1:7 with linespoints lw 2 pt 11 title "join alone (stream copy and frame count)", \
     first / x with lines dt 2 lw 1 title "one machine per chunk (the first render / chunks)"
