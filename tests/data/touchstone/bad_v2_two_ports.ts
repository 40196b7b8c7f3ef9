[Version] 2.0
# GHz S MA R 50
[Number of Ports] 2
[Two-Port Data Order] 12_21
[Number of Frequencies] 1
[Network Data]
1 0.5 10 0.9 -20 0.9 -20 0.4 5
[End]
