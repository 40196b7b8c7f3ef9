[Version] 2.0
# GHz S MA R 50
[Number of Ports] 1
[Number of Frequencies] 99999999999999999999999999999999999999
[Network Data]
1 0.5 10
[End]
