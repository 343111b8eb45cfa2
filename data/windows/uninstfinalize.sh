#!/bin/sh
# Run by makensis on the uninstaller before it is packed (!uninstfinalize):
# writes the uninstaller's own FileDescription over the installer's, which
# NSIS gives both. The new text, padded with NULs, takes the old one's
# place, so no length in the version resource changes; then the integrity
# check's CRC-32 at the file's end (over all but the first 512 bytes) is
# made again.
#
# Usage: uninstfinalize.sh UNINSTALLER OLD_DESCRIPTION NEW_DESCRIPTION
set -eu
[ "$#" -eq 3 ] || { echo "usage: $0 UNINSTALLER OLD NEW" >&2; exit 2; }
exec perl -e '
    use strict;
    use warnings;
    use Encode qw(encode);
    use Compress::Zlib qw(crc32);
    my ($path, $old, $new) = @ARGV;
    length($new) <= length($old)
        or die "uninstfinalize: \"$new\" is longer than \"$old\"\n";
    my $from = encode("UTF-16LE", "$old\0");
    my $to = encode("UTF-16LE", $new . ("\0" x (length($old) - length($new) + 1)));
    open(my $fh, "+<:raw", $path) or die "uninstfinalize: $path: $!\n";
    my $data = do { local $/; <$fh> };
    my $count = () = $data =~ /\Q$from\E/g;
    $count == 1 or die "uninstfinalize: \"$old\" found $count times in $path\n";
    my $crc = sub { pack("V", crc32(substr($data, 512, length($data) - 516))) };
    substr($data, -4) eq $crc->()
        or die "uninstfinalize: $path does not end in the CRC NSIS makes\n";
    $data =~ s/\Q$from\E/$to/;
    substr($data, -4) = $crc->();
    seek($fh, 0, 0) or die;
    print {$fh} $data or die;
    close($fh) or die "uninstfinalize: $path: $!\n";
' "$@"
