# Hash: set the keys "k" + i, then get them all and sum
def main():
    n = 800000
    h = {}
    i = 0
    while i < n:
        h["k" + str(i)] = i
        i = i + 1
    s = 0
    i = 0
    while i < n:
        s = s + h["k" + str(i)]
        i = i + 1
    print(s)


main()
