! Version 2.0: Y data in siemens, not normalised to R
[Version] 2.0
# GHz Y MA R 50
[Number of Ports] 1
[Number of Frequencies] 3
[Network Data]
1.0 0.01 53.13010235415598
2.0 0.037139067635410375 -21.80140948635181
3.0 0.01 0.0
[End]
