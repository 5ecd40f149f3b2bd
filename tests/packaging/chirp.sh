# Sourced by the package tests.
# Two seconds of a stereo chirp at 48 kHz, the right channel -0.7 times the
# left: "raw" as interleaved 32-bit floats, "wav" as a 16-bit WAV file.
chirp() {
    perl -e 'my ($form, $r) = ($ARGV[0], 48000); my $n = 2 * $r;
             print "RIFF", pack ("V", 36 + 4 * $n), "WAVEfmt ", pack ("VvvVVvv", 16, 1, 2, $r, 4 * $r, 4, 16),
                   "data", pack ("V", 4 * $n) if $form eq "wav";
             for my $i (0 .. $n - 1) { my $t = $i / $r; my $v = 0.5 * sin (2 * 3.14159265 * (110 + 400 * $t) * $t);
                 print $form eq "wav" ? pack ("s<s<", int (32767 * $v), int (-0.7 * 32767 * $v)) : pack ("f<f<", $v, -0.7 * $v); }' "$1"
}
