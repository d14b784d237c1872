# Word count: count the words of a 1 MB text into a dict, then print the ten
# most frequent words with their counts (more first, equal counts by word).
# The text is .data/wordcount.txt, written by run.py.
def main():
    counts = {}
    with open(".data/wordcount.txt") as f:
        for line in f:
            for w in line.split():
                counts[w] = counts.get(w, 0) + 1
    top = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))[:10]
    for w, c in top:
        print(w, c)


main()
