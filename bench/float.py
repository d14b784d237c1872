# Float arithmetic: the series of 1 / (i * i); the last line prints the sum's
# first nine digits (integer part of the scaled sum)
def main():
    s = 0.0
    i = 1
    while i <= 2000000:
        s = s + 1 / (i * i)
        i = i + 1
    print(int(s * 100000000) % 1000000000)


main()
