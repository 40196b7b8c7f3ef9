! Version 2.0: Z data in Ohm, not normalised to R
[version] 2.0
# MHz Z RI R 75
[Number of Ports] 1
[Matrix Format] Full
[Begin Information]
anything here
[End Information]
[Number of Frequencies] 3
[Network Data]
1000.0 60.0 -80.0
2000.0 25.0 10.0
3000.0 100.0 0.0
[END]
! trailing comment
