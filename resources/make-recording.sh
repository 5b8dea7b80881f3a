#!/bin/sh
# Makes the text recording that the "random" mode plays with its "text" segment:
# a spoken text, 44.1 kHz mono MP3 at a low constant bit rate that still leaves room for the
# encoder's tag (its exact length). Needs espeak-ng and lame.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/tessaran_18_with_text.mp3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/text.txt" <<'TEXT'
Twenty five chords stand in a row, and each of them lasts four seconds.
That is all the piece is sure of.
Everything else is left to chance.
A melody is drawn from three notes, one step at a time.
Some steps stay silent, some ring out, and nobody decides which.
A drum may join, or it may not.
The order of the bars can be shuffled, or picked again and again at random.
So the same chords come back, but never in quite the same light.
What stays the same is the listening.
When you cannot guess the next note, you begin to hear the one that is sounding now.
A repeated chord becomes a place to rest, and a missing note becomes a small event.
Chance does not make the music careless.
It asks the ear to stay awake.
Let the bars pass, one after another.
Some will feel familiar, some will surprise you, and a few may sound as if they were planned all along.
They were not.
They simply happened, and you were here to hear them.
When this voice falls silent, the music will finish its bar, and rest.
TEXT

espeak-ng -v en -s 160 -f "$work/text.txt" -w "$work/text.wav"
lame --quiet --noreplaygain --resample 44.1 -m m --cbr -b 56 "$work/text.wav" "$out"
echo "wrote $out"
