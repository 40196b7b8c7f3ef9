! [Reference] overrides the option line's R for S data
[Version] 2.0
# GHz S RI R 50
[Number of Ports] 1
[Number of Frequencies] 3
[Reference]
75
[Network Data]
1.0 0.17766497461928935 -0.4873096446700508
2.0 -0.48514851485148514 0.1485148514851485
3.0 0.14285714285714285 0.0
[End]
