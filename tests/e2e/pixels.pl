#!/usr/bin/perl
# Answers pixel questions about a screenshot, one answer line per query, so that a
# test reads many pixels for the price of one decode.
#
#   perl pixels.pl IMAGE QUERY...
#
# IMAGE is any file /usr/bin/convert reads. Colours are RRGGBB hex; a colour
# matches a target when every channel lies within TOL of it. Queries:
#   at:X:Y                      the pixel's colour
#   near:X:Y:R:RRGGBB:TOL       1 when a pixel within R (square) of X,Y matches, else 0
#   count:X1:Y1:X2:Y2:RRGGBB:TOL  matching pixels in the rectangle, corners included
#   dark:X1:Y1:X2:Y2:LUM        pixels in the rectangle darker than LUM (0-255)
#   vruns:X:Y1:Y2:LUM           runs of pixels darker than LUM down column X
#   hruns:Y:X1:X2:LUM           runs of pixels darker than LUM along row Y
#   bbox:RRGGBB:TOL             X1,Y1,X2,Y2 of all matching pixels, or "none"
#   counts:RRGGBB,...:TOL       matching pixels of the whole image for each colour, in one pass
#   size                        WIDTHxHEIGHT
use strict;
use warnings;

my $file = shift @ARGV or die "usage: pixels.pl IMAGE QUERY...\n";
open(my $in, '-|', '/usr/bin/convert', $file, '-depth', '8', 'rgb:-') or die "convert: $!\n";
binmode $in;
my $data = do { local $/; <$in> };
close $in or die "convert failed on $file\n";
open(my $id, '-|', '/usr/bin/identify', '-format', '%w %h', $file) or die "identify: $!\n";
my ($w, $h) = split ' ', scalar <$id>;
close $id;
die "unexpected pixel data size\n" unless length($data) == $w * $h * 3;

sub px {
  my ($x, $y) = @_;
  return undef if $x < 0 || $y < 0 || $x >= $w || $y >= $h;
  return unpack('C3', substr($data, ($y * $w + $x) * 3, 3));
}

sub rgb {
  my $hex = shift;
  my @c = ($hex =~ /^#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/) or die "bad colour $hex\n";
  return map { hex } @c;
}

sub matches {
  my ($p, $t, $tol) = @_;
  for my $i (0 .. 2) { return 0 if abs($p->[$i] - $t->[$i]) > $tol; }
  return 1;
}

sub lum { my ($r, $g, $b) = @_; return 0.299 * $r + 0.587 * $g + 0.114 * $b; }

sub clip { my ($v, $max) = @_; return $v < 0 ? 0 : $v > $max ? $max : $v; }

for my $q (@ARGV) {
  my ($kind, @a) = split /:/, $q;
  if ($kind eq 'size') {
    print "${w}x${h}\n";
  } elsif ($kind eq 'at') {
    my @p = px(int $a[0], int $a[1]);
    print @p && defined $p[0] ? sprintf("%02x%02x%02x\n", @p) : "outside\n";
  } elsif ($kind eq 'near') {
    my ($x, $y, $r, $hex, $tol) = @a;
    my @t = rgb($hex);
    my $hit = 0;
    for my $yy (int($y) - $r .. int($y) + $r) {
      for my $xx (int($x) - $r .. int($x) + $r) {
        my @p = px($xx, $yy);
        next unless @p && defined $p[0];
        if (matches(\@p, \@t, $tol)) { $hit = 1; last; }
      }
      last if $hit;
    }
    print "$hit\n";
  } elsif ($kind eq 'count' || $kind eq 'dark') {
    my ($x1, $y1, $x2, $y2) = map { int } @a[0 .. 3];
    ($x1, $x2) = ($x2, $x1) if $x1 > $x2;
    ($y1, $y2) = ($y2, $y1) if $y1 > $y2;
    $x1 = clip($x1, $w - 1); $x2 = clip($x2, $w - 1);
    $y1 = clip($y1, $h - 1); $y2 = clip($y2, $h - 1);
    my (@t, $tol, $lim);
    if ($kind eq 'count') { @t = rgb($a[4]); $tol = $a[5]; } else { $lim = $a[4]; }
    my $n = 0;
    for my $yy ($y1 .. $y2) {
      for my $xx ($x1 .. $x2) {
        my @p = px($xx, $yy);
        $n += $kind eq 'count' ? matches(\@p, \@t, $tol) : (lum(@p) < $lim ? 1 : 0);
      }
    }
    print "$n\n";
  } elsif ($kind eq 'vruns' || $kind eq 'hruns') {
    my ($fixed, $from, $to, $lim) = @a;
    ($from, $to) = ($to, $from) if $from > $to;
    my ($runs, $in_run) = (0, 0);
    for my $v (int($from) .. int($to)) {
      my @p = $kind eq 'vruns' ? px(int $fixed, $v) : px($v, int $fixed);
      my $d = (@p && defined $p[0] && lum(@p) < $lim) ? 1 : 0;
      $runs++ if $d && !$in_run;
      $in_run = $d;
    }
    print "$runs\n";
  } elsif ($kind eq 'counts') {
    my @targets = map { [rgb($_)] } split /,/, $a[0];
    my $tol = $a[1];
    my @n = (0) x @targets;
    my %seen;  # colours repeat a lot; decide each one once
    for my $i (0 .. $w * $h - 1) {
      my $key = substr($data, $i * 3, 3);
      my $hit = $seen{$key};
      unless (defined $hit) {
        my @p = unpack('C3', $key);
        $hit = -1;
        for my $t (0 .. $#targets) { if (matches(\@p, $targets[$t], $tol)) { $hit = $t; last; } }
        $seen{$key} = $hit;
      }
      $n[$hit]++ if $hit >= 0;
    }
    print join(' ', @n), "\n";
  } elsif ($kind eq 'bbox') {
    my @t = rgb($a[0]);
    my ($x1, $y1, $x2, $y2);
    for my $yy (0 .. $h - 1) {
      for my $xx (0 .. $w - 1) {
        my @p = unpack('C3', substr($data, ($yy * $w + $xx) * 3, 3));
        next unless matches(\@p, \@t, $a[1]);
        $x1 = $xx if !defined $x1 || $xx < $x1;
        $x2 = $xx if !defined $x2 || $xx > $x2;
        $y1 = $yy if !defined $y1;
        $y2 = $yy;
      }
    }
    print defined $x1 ? "$x1,$y1,$x2,$y2\n" : "none\n";
  } else {
    die "unknown query $q\n";
  }
}
