"""Simplified country flags as SVG, drawn from a table of stripes, crosses and emblems.

Each flag is a list of drawing steps on a 60 x 40 field; coordinates are fractions of the
field (x of the width, y of the height). The designs keep what makes a flag recognisable at
the size of an avatar badge: its colours, stripes, crosses, discs, stars and crescents.
"""

import math

W, H = 60, 40

C = {
    "r": "#CE1126", "g": "#007A3D", "b": "#0038A8", "y": "#FCD116", "k": "#000000", "w": "#FFFFFF",
    "lb": "#75AADB", "n": "#012169", "o": "#FF8200", "m": "#8D1B3D", "dg": "#006233", "sb": "#0072C6",
    "gold": "#FFC726", "dr": "#A51931", "tq": "#00A3DD", "br": "#8C5A2B",
}

# Steps: ("h", colours[, weights]) horizontal stripes; ("v", colours[, weights]) vertical stripes;
# ("tri", colour, depth) triangle at the hoist; ("canton", colour, w, h); ("rect", colour, x, y, w, h);
# ("disc", colour, cx, cy, r); ("star", colour, cx, cy, r); ("cres", colour, cx, cy, r) crescent
# opening to the fly; ("ncross", colour, width[, x]) Nordic cross; ("cross", colour, width);
# ("saltire", colour, width); ("band", colour, width) diagonal from lower hoist to upper fly;
# ("bandd", colour, width) diagonal from upper hoist to lower fly; ("union",) a small union canton.
FLAGS = {
    "AF": [("v", ["k", "#D32011", "#007A36"])],
    "AL": [("h", ["#E41E20"]), ("disc", "k", .5, .5, .18)],
    "DZ": [("v", ["#006633", "w"]), ("cres", "#D21034", .5, .5, .2)],
    "AD": [("v", ["#10069F", "#FEDF00", "#D50032"]), ("disc", "#C7B37F", .5, .5, .1)],
    "AO": [("h", ["#CC092F", "k"]), ("disc", "#FFCB00", .5, .5, .12)],
    "AG": [("h", ["k", "#0072C6", "w"], [2, 1, 1]), ("poly", "#CE1126", [(0, 0), (.5, 1), (0, 1)]),
           ("poly", "#CE1126", [(1, 0), (1, 1), (.5, 1)]), ("star", "#FCD116", .5, .22, .1)],
    "AR": [("h", ["lb", "w", "lb"]), ("disc", "#F6B40E", .5, .5, .09)],
    "AM": [("h", ["#D90012", "#0033A0", "#F2A800"])],
    "AU": [("h", ["n"]), ("union",), ("star", "w", .25, .75, .12), ("star", "w", .75, .3, .07),
           ("star", "w", .82, .62, .07), ("star", "w", .68, .75, .07)],
    "AT": [("h", ["#ED2939", "w", "#ED2939"])],
    "AZ": [("h", ["#00B5E2", "#EF3340", "#509E2F"]), ("cres", "w", .47, .5, .14)],
    "BS": [("h", ["#00778B", "#FFC72C", "#00778B"]), ("tri", "k", .4)],
    "BH": [("v", ["w", "#CE1126"], [1, 3])],
    "BD": [("h", ["#006A4E"]), ("disc", "#F42A41", .45, .5, .25)],
    "BB": [("v", ["#00267F", "#FFC726", "#00267F"]), ("star", "k", .5, .5, .12)],
    "BY": [("h", ["#C8313E", "#4AA657"], [2, 1]), ("rect", "w", 0, 0, .12, 1)],
    "BE": [("v", ["k", "#FDDA24", "#EF3340"])],
    "BZ": [("h", ["#CE1126", "#003F87", "#CE1126"], [1, 8, 1]), ("disc", "w", .5, .5, .28)],
    "BJ": [("h", ["#FCD116", "#E8112D"]), ("rect", "#008751", 0, 0, .4, 1)],
    "BT": [("diag", "#FFD520", "#FF4E12"), ("disc", "w", .5, .5, .15)],
    "BO": [("h", ["#D52B1E", "#F9E300", "#007934"])],
    "BA": [("h", ["#002395"]), ("poly", "#FECB00", [(.25, 0), (.75, 0), (.75, 1)]), ("star", "w", .3, .2, .05), ("star", "w", .45, .5, .05),
           ("star", "w", .6, .8, .05)],
    "BW": [("h", ["#75AADB", "w", "k", "w", "#75AADB"], [9, 1, 4, 1, 9])],
    "BR": [("h", ["#009C3B"]), ("diamond", "#FFDF00", .42), ("disc", "#002776", .5, .5, .2)],
    "BN": [("h", ["#F7E017"]), ("bandd", "w", .12), ("bandd", "k", .06), ("disc", "#CF1126", .5, .5, .15)],
    "BG": [("h", ["w", "#00966E", "#D62612"])],
    "BF": [("h", ["#EF2B2D", "#009E49"]), ("star", "#FCD116", .5, .5, .17)],
    "BI": [("h", ["w"]), ("saltire", "w", .0), ("xtri", "#1EB53A", "#CE1126"), ("saltire", "w", .16),
           ("disc", "w", .5, .5, .25), ("star", "#CE1126", .5, .5, .1)],
    "CV": [("h", ["#003893", "w", "#CF2027", "w", "#003893"], [6, 1, 1, 1, 3]),
           ("ring", "#F7D116", .38, .62, .2)],
    "KH": [("h", ["#032EA1", "#E00025", "#032EA1"], [1, 2, 1]), ("rect", "w", .38, .35, .24, .3)],
    "CM": [("v", ["#007A5E", "#CE1126", "#FCD116"]), ("star", "#FCD116", .5, .5, .13)],
    "CA": [("v", ["#FF0000", "w", "#FF0000"], [1, 2, 1]), ("leaf", "#FF0000", .5, .5, .22)],
    "CF": [("h", ["#003082", "w", "#289728", "#FFCE00"]), ("rect", "#D21034", .42, 0, .16, 1),
           ("star", "#FFCE00", .12, .12, .08)],
    "TD": [("v", ["#002664", "#FECB00", "#C60C30"])],
    "CL": [("h", ["w", "#D52B1E"]), ("rect", "#0039A6", 0, 0, .33, .5), ("star", "w", .165, .25, .11)],
    "CN": [("h", ["#EE1C25"]), ("star", "#FFFF00", .17, .25, .15), ("star", "#FFFF00", .33, .1, .05),
           ("star", "#FFFF00", .4, .2, .05), ("star", "#FFFF00", .4, .35, .05), ("star", "#FFFF00", .33, .45, .05)],
    "CO": [("h", ["#FCD116", "#003893", "#CE1126"], [2, 1, 1])],
    "KM": [("h", ["#FFC61E", "w", "#CE1126", "#3A75C4"]), ("tri", "#3D8E33", .45), ("cres", "w", .15, .5, .15)],
    "CG": [("diag", "#009543", "#DC241F"), ("band", "#FBDE4A", .3)],
    "CR": [("h", ["#002B7F", "w", "#CE1126", "w", "#002B7F"], [1, 1, 2, 1, 1])],
    "CI": [("v", ["#F77F00", "w", "#009E60"])],
    "HR": [("h", ["#FF0000", "w", "#171796"]), ("checker", .5, .5, .14)],
    "CU": [("h", ["#002A8F", "w", "#002A8F", "w", "#002A8F"]), ("tri", "#CF142B", .45), ("star", "w", .15, .5, .11)],
    "CY": [("h", ["w"]), ("blob", "#D57800", .5, .45, .2), ("rect", "#4E5B31", .4, .72, .2, .05)],
    "CZ": [("h", ["w", "#D7141A"]), ("tri", "#11457E", .5)],
    "CD": [("h", ["#007FFF"]), ("band", "#F7D618", .28), ("band", "#CE1021", .18), ("star", "#F7D618", .15, .22, .12)],
    "DK": [("h", ["#C8102E"]), ("ncross", "w", .125)],
    "DJ": [("h", ["#6AB2E7", "#12AD2B"]), ("tri", "w", .45), ("star", "#D7141A", .15, .5, .1)],
    "DM": [("h", ["#006B3F"]), ("cross", "#FCD116", .12), ("disc", "#D41C30", .5, .5, .2)],
    "DO": [("h", ["#002D62"]), ("quarters", "#002D62", "#CE1126"), ("cross", "w", .12)],
    "EC": [("h", ["#FFDD00", "#034EA2", "#ED1C24"], [2, 1, 1]), ("disc", "#8B5A2B", .5, .5, .1)],
    "EG": [("h", ["#CE1126", "w", "k"]), ("disc", "#C09300", .5, .5, .1)],
    "SV": [("h", ["#0F47AF", "w", "#0F47AF"]), ("disc", "#D4AF37", .5, .5, .1)],
    "GQ": [("h", ["#3E9A00", "w", "#E32118"]), ("tri", "#0073CE", .25)],
    "ER": [("h", ["#12AD2B", "#4189DD"]), ("tri", "#EA0437", 1.0), ("ring", "#FFC726", .25, .5, .13)],
    "EE": [("h", ["#0072CE", "k", "w"])],
    "SZ": [("h", ["#3E5EB9", "#FFD900", "#B10C0C", "#FFD900", "#3E5EB9"], [3, 1, 6, 1, 3]),
           ("eye", .5, .5, .22)],
    "ET": [("h", ["#078930", "#FCDD09", "#DA121A"]), ("disc", "#0F47AF", .5, .5, .2), ("star", "#FCDD09", .5, .5, .13)],
    "FJ": [("h", ["#68BFE5"]), ("union",), ("rect", "w", .62, .3, .22, .4), ("rect", "#CE1126", .62, .3, .22, .1)],
    "FI": [("h", ["w"]), ("ncross", "#002F6C", .2)],
    "FR": [("v", ["#002395", "w", "#ED2939"])],
    "GA": [("h", ["#009E60", "#FCD116", "#3A75C4"])],
    "GM": [("h", ["#CE1126", "w", "#0C1C8C", "w", "#3A7728"], [6, 1, 4, 1, 6])],
    "GE": [("h", ["w"]), ("cross", "#FF0000", .14), ("cross4", "#FF0000")],
    "DE": [("h", ["k", "#DD0000", "#FFCE00"])],
    "GH": [("h", ["#CE1126", "#FCD116", "#006B3F"]), ("star", "k", .5, .5, .14)],
    "GR": [("h", ["#0D5EAF", "w"] * 4 + ["#0D5EAF"]), ("rect", "#0D5EAF", 0, 0, .37, .555),
           ("rect", "w", .148, 0, .074, .555), ("rect", "w", 0, .222, .37, .111)],
    "GD": [("h", ["#CE1126"]), ("rect", "#007A5E", .1, .15, .8, .7), ("xtri", "#007A5E", "#FCD116", .1, .15, .8, .7),
           ("disc", "#CE1126", .5, .5, .1)],
    "GT": [("v", ["#4997D0", "w", "#4997D0"]), ("disc", "#6C8E3A", .5, .5, .1)],
    "GN": [("v", ["#CE1126", "#FCD116", "#009460"])],
    "GW": [("h", ["#FCD116", "#009E49"]), ("rect", "#CE1126", 0, 0, .33, 1), ("star", "k", .165, .5, .1)],
    "GY": [("h", ["#009E49"]), ("tri", "w", 1.0), ("tri", "#FCD116", .95), ("tri", "k", .52), ("tri", "#CE1126", .47)],
    "HT": [("h", ["#00209F", "#D21034"]), ("rect", "w", .38, .35, .24, .3)],
    "VA": [("v", ["#FFE000", "w"]), ("disc", "#C8A951", .72, .5, .1)],
    "HN": [("h", ["#0073CF", "w", "#0073CF"]), ("star", "#0073CF", .5, .5, .06), ("star", "#0073CF", .38, .42, .05),
           ("star", "#0073CF", .62, .42, .05), ("star", "#0073CF", .38, .58, .05), ("star", "#0073CF", .62, .58, .05)],
    "HU": [("h", ["#CD2A3E", "w", "#436F4D"])],
    "IS": [("h", ["#02529C"]), ("ncross", "w", .2), ("ncross", "#DC1E35", .1)],
    "IN": [("h", ["#FF9933", "w", "#138808"]), ("ring", "#000080", .5, .5, .11)],
    "ID": [("h", ["#FF0000", "w"])],
    "IR": [("h", ["#239F40", "w", "#DA0000"]), ("disc", "#DA0000", .5, .5, .08)],
    "IQ": [("h", ["#CE1126", "w", "k"]), ("rect", "#007A3D", .3, .42, .4, .16)],
    "IE": [("v", ["#169B62", "w", "#FF883E"])],
    "IL": [("h", ["w", "#0038B8", "w", "#0038B8", "w"], [1, 1, 4, 1, 1]), ("hexagram", "#0038B8", .5, .5, .15)],
    "IT": [("v", ["#009246", "w", "#CE2B37"])],
    "JM": [("xtri", "k", "#009B3A"), ("saltire", "#FED100", .14)],
    "JP": [("h", ["w"]), ("disc", "#BC002D", .5, .5, .3)],
    "JO": [("h", ["k", "w", "#007A3D"]), ("tri", "#CE1126", .5), ("star", "w", .17, .5, .07)],
    "KZ": [("h", ["#00AFCA"]), ("disc", "#FEC50C", .5, .45, .18), ("rect", "#FEC50C", .06, .1, .05, .8)],
    "KE": [("h", ["k", "w", "#BB0000", "w", "#006600"], [6, 1, 6, 1, 6]), ("shield", "#BB0000", .5, .5, .2)],
    "KI": [("h", ["#CE1126", "#003F87"], [1, 1]), ("waves", "w"), ("disc", "#FCD116", .5, .45, .12)],
    "KW": [("h", ["#007A3D", "w", "#CE1126"]), ("poly", "k", [(0, 0), (.25, 1/3), (.25, 2/3), (0, 1)])],
    "KG": [("h", ["#E8112D"]), ("disc", "#FFEF00", .5, .5, .2), ("ring", "#E8112D", .5, .5, .1)],
    "LA": [("h", ["#CE1126", "#002868", "#CE1126"], [1, 2, 1]), ("disc", "w", .5, .5, .2)],
    "LV": [("h", ["#9E3039", "w", "#9E3039"], [2, 1, 2])],
    "LB": [("h", ["#ED1C24", "w", "#ED1C24"], [1, 2, 1]), ("poly", "#00A651", [(.5, .28), (.64, .7), (.36, .7)])],
    "LS": [("h", ["#00209F", "w", "#009543"], [1, 1.4, 1]), ("poly", "k", [(.5, .3), (.62, .62), (.38, .62)])],
    "LR": [("h", ["#BF0A30", "w"] * 5 + ["#BF0A30"]), ("rect", "#002868", 0, 0, .33, .55), ("star", "w", .165, .27, .13)],
    "LY": [("h", ["#E70013", "k", "#239E46"], [1, 2, 1]), ("cres", "w", .48, .5, .12)],
    "LI": [("h", ["#002B7F", "#CE1126"]), ("crown", "#FFD83D", .22, .25, .1)],
    "LT": [("h", ["#FDB913", "#006A44", "#C1272D"])],
    "LU": [("h", ["#ED2939", "w", "#00A1DE"])],
    "MG": [("h", ["#FC3D32", "#007E3A"]), ("rect", "w", 0, 0, .33, 1)],
    "MW": [("h", ["k", "#CE1126", "#339E35"]), ("disc", "#CE1126", .5, .2, .12)],
    "MY": [("h", ["#CC0001", "w"] * 7), ("rect", "#010066", 0, 0, .5, .57), ("cres", "#FFCC00", .2, .28, .15),
           ("star", "#FFCC00", .34, .28, .08)],
    "MV": [("h", ["#D21034"]), ("rect", "#007E3A", .17, .25, .66, .5), ("cres", "w", .52, .5, .13)],
    "ML": [("v", ["#14B53A", "#FCD116", "#CE1126"])],
    "MT": [("v", ["w", "#CF142B"]), ("gcross", "#C0C0C0", .12, .15, .09)],
    "MH": [("h", ["#003893"]), ("band", "#DD7500", .1), ("band", "w", .05), ("star", "w", .2, .25, .11)],
    "MR": [("h", ["#D01C1F", "#00A95C", "#D01C1F"], [1, 4, 1]), ("cres", "#FFD700", .5, .5, .16, "down")],
    "MU": [("h", ["#EA2839", "#1A206D", "#FFD500", "#00A551"])],
    "MX": [("v", ["#006847", "w", "#CE1126"]), ("disc", "#8C5A2B", .5, .5, .1)],
    "FM": [("h", ["#75B2DD"]), ("star", "w", .5, .25, .08), ("star", "w", .5, .75, .08), ("star", "w", .35, .5, .08),
           ("star", "w", .65, .5, .08)],
    "MD": [("v", ["#0046AE", "#FFD200", "#CC092F"]), ("shield", "#8C5A2B", .5, .5, .12)],
    "MC": [("h", ["#CE1126", "w"])],
    "MN": [("v", ["#C4272F", "#015197", "#C4272F"]), ("soyombo", "#F9CF02", .165, .5, .1)],
    "ME": [("h", ["#C40308"]), ("border", "#D3AE3B", .06), ("disc", "#D3AE3B", .5, .5, .16)],
    "MA": [("h", ["#C1272D"]), ("pentagram", "#006233", .5, .5, .2)],
    "MZ": [("h", ["#009A44", "w", "k", "w", "#FCE100"], [6, 1, 6, 1, 6]), ("tri", "#D21034", .45),
           ("star", "#FCE100", .15, .5, .1)],
    "MM": [("h", ["#FECB00", "#34B233", "#EA2839"]), ("star", "w", .5, .53, .24)],
    "NA": [("diag", "#003580", "#009543"), ("band", "w", .26), ("band", "#D21034", .18),
           ("star", "#FFCE00", .18, .25, .11)],
    "NR": [("h", ["#002B7F", "#FFC61E", "#002B7F"], [10, 1, 10]), ("star", "w", .25, .7, .1)],
    "NP": [("poly", "#003893", [(.12, 0), (.82, .5), (.35, .5), (.82, 1), (.12, 1)]),
           ("poly", "#DC143C", [(.17, .1), (.68, .46), (.25, .46), (.68, .93), (.17, .93)]),
           ("disc", "w", .3, .33, .06), ("disc", "w", .3, .75, .07)],
    "NL": [("h", ["#AE1C28", "w", "#21468B"])],
    "NZ": [("h", ["n"]), ("union",), ("star", "#CC142B", .75, .25, .07), ("star", "#CC142B", .68, .5, .07),
           ("star", "#CC142B", .83, .45, .06), ("star", "#CC142B", .75, .78, .08)],
    "NI": [("h", ["#0067C6", "w", "#0067C6"]), ("disc", "#3FA535", .5, .5, .08)],
    "NE": [("h", ["#E05206", "w", "#0DB02B"]), ("disc", "#E05206", .5, .5, .1)],
    "NG": [("v", ["#008751", "w", "#008751"])],
    "KP": [("h", ["#024FA2", "w", "#ED1C27", "w", "#024FA2"], [6, 1, 17, 1, 6]), ("disc", "w", .33, .5, .16),
           ("star", "#ED1C27", .33, .5, .14)],
    "MK": [("h", ["#D20000"]), ("rays", "#FFE600", .5, .5), ("disc", "#FFE600", .5, .5, .13)],
    "NO": [("h", ["#BA0C2F"]), ("ncross", "w", .2), ("ncross", "#00205B", .1)],
    "OM": [("h", ["w", "#DB161B", "#008000"]), ("rect", "#DB161B", 0, 0, .27, 1)],
    "PK": [("v", ["w", "#01411C"], [1, 3]), ("cres", "w", .62, .5, .2), ("star", "w", .72, .38, .07)],
    "PW": [("h", ["#4AADD6"]), ("disc", "#FFDE00", .45, .5, .24)],
    "PS": [("h", ["k", "w", "#007A3D"]), ("tri", "#CE1126", .45)],
    "PA": [("quarters", "w", "#DA121A", "#005293", "w"), ("star", "#005293", .25, .25, .08),
           ("star", "#DA121A", .75, .75, .08)],
    "PG": [("diagr", "#CE1126", "k"), ("disc", "#FCD116", .7, .3, .1), ("star", "w", .25, .65, .06),
           ("star", "w", .35, .8, .05)],
    "PY": [("h", ["#D52B1E", "w", "#0038A8"]), ("ring", "#0038A8", .5, .5, .08)],
    "PE": [("v", ["#D91023", "w", "#D91023"])],
    "PH": [("h", ["#0038A8", "#CE1126"]), ("tri", "w", .5), ("disc", "#FCD116", .17, .5, .08)],
    "PL": [("h", ["w", "#DC143C"])],
    "PT": [("v", ["#006600", "#FF0000"], [2, 3]), ("ring", "#FFCC00", .4, .5, .16), ("disc", "#FF0000", .4, .5, .1)],
    "QA": [("v", ["w", "#8D1B3D"], [1, 2.5]), ("zigzag", "w", .286)],
    "RO": [("v", ["#002B7F", "#FCD116", "#CE1126"])],
    "RU": [("h", ["w", "#0039A6", "#D52B1E"])],
    "RW": [("h", ["#00A1DE", "#FAD201", "#20603D"], [2, 1, 1]), ("disc", "#E5BE01", .8, .25, .1)],
    "KN": [("diag", "#009E49", "#CE1126"), ("band", "#FCD116", .3), ("band", "k", .2), ("star", "w", .4, .6, .06),
           ("star", "w", .6, .4, .06)],
    "LC": [("h", ["#66CCFF"]), ("peak", "w", .5, .8, .28), ("peak", "k", .5, .8, .24), ("peak", "#FCD116", .5, .8, .18, .5)],
    "VC": [("v", ["#0072C6", "#FCD116", "#009E60"], [1, 2, 1]), ("diamond2", "#009E60", .5, .5, .1)],
    "WS": [("h", ["#CE1126"]), ("rect", "#002B7F", 0, 0, .5, .5), ("star", "w", .25, .15, .06), ("star", "w", .17, .28, .05),
           ("star", "w", .33, .25, .05), ("star", "w", .25, .4, .06)],
    "SM": [("h", ["w", "#5EB6E4"]), ("shield", "#F1BF31", .5, .5, .12)],
    "ST": [("h", ["#12AD2B", "#FFCE00", "#12AD2B"], [2, 3, 2]), ("tri", "#D21034", .3), ("star", "k", .5, .5, .1),
           ("star", "k", .72, .5, .1)],
    "SA": [("h", ["#006C35"]), ("rect", "w", .25, .38, .5, .08), ("rect", "w", .3, .62, .4, .04)],
    "SN": [("v", ["#00853F", "#FDEF42", "#E31B23"]), ("star", "#00853F", .5, .5, .13)],
    "RS": [("h", ["#C6363C", "#0C4076", "w"]), ("shield", "#C6363C", .36, .5, .14)],
    "SC": [("fan", ["#003F87", "#FCD856", "#D62828", "w", "#007A3D"])],
    "SL": [("h", ["#1EB53A", "w", "#0072C6"])],
    "SG": [("h", ["#EF3340", "w"]), ("cres", "w", .17, .25, .13), ("star", "w", .3, .25, .04), ("star", "w", .25, .13, .04),
           ("star", "w", .35, .13, .04)],
    "SK": [("h", ["w", "#0B4EA2", "#EE1C25"]), ("shield", "#EE1C25", .35, .5, .18)],
    "SI": [("h", ["w", "#0000FF", "#FF0000"]), ("shield", "#0000FF", .3, .36, .12)],
    "SB": [("diag", "#0051BA", "#215B33"), ("band", "#FCD116", .08), ("star", "w", .1, .1, .05), ("star", "w", .25, .1, .05),
           ("star", "w", .1, .3, .05), ("star", "w", .25, .3, .05)],
    "SO": [("h", ["#4189DD"]), ("star", "w", .5, .5, .25)],
    "ZA": [("h", ["#E03C31", "w", "#007749", "w", "#001489"], [5, 1, 4, 1, 5]), ("ytri", "#007749"),
           ("tri", "#FFB612", .38), ("tri", "k", .32)],
    "KR": [("h", ["w"]), ("taeguk", .5, .5, .2)],
    "SS": [("h", ["k", "w", "#DA121A", "w", "#078930"], [6, 1, 6, 1, 6]), ("tri", "#0F47AF", .45),
           ("star", "#FCDD09", .15, .5, .1)],
    "ES": [("h", ["#AA151B", "#F1BF00", "#AA151B"], [1, 2, 1]), ("shield", "#AA151B", .32, .5, .1)],
    "LK": [("h", ["#FFBE29"]), ("rect", "#00534E", .05, .08, .12, .84), ("rect", "#EB7400", .17, .08, .12, .84),
           ("rect", "#8D153A", .33, .08, .62, .84)],
    "SD": [("h", ["#D21034", "w", "k"]), ("tri", "#007229", .4)],
    "SR": [("h", ["#377E3F", "w", "#B40A2D", "w", "#377E3F"], [2, 1, 4, 1, 2]), ("star", "#ECC81D", .5, .5, .15)],
    "SE": [("h", ["#006AA7"]), ("ncross", "#FECC00", .2)],
    "CH": [("h", ["#DA291C"]), ("gcross", "w", .5, .5, .3)],
    "SY": [("h", ["#CE1126", "w", "k"]), ("star", "#007A3D", .38, .5, .07), ("star", "#007A3D", .62, .5, .07)],
    "TJ": [("h", ["#CC0000", "w", "#006600"], [2, 3, 2]), ("crown", "#F8C300", .5, .5, .09)],
    "TZ": [("diag", "#1EB53A", "#00A3DD"), ("band", "#FCD116", .32), ("band", "k", .22)],
    "TH": [("h", ["#A51931", "#F4F5F8", "#2D2A4A", "#F4F5F8", "#A51931"], [1, 1, 2, 1, 1])],
    "TL": [("h", ["#DC241F"]), ("tri", "#FFC726", .5), ("tri", "k", .33), ("star", "w", .11, .5, .07)],
    "TG": [("h", ["#006A4E", "#FFCE00"] * 2 + ["#006A4E"]), ("rect", "#D21034", 0, 0, .4, .6), ("star", "w", .2, .3, .13)],
    "TO": [("h", ["#C10000"]), ("rect", "w", 0, 0, .42, .5), ("gcross", "#C10000", .21, .25, .15)],
    "TT": [("h", ["#DA1A35"]), ("band", "w", .34), ("band", "k", .26)],
    "TN": [("h", ["#E70013"]), ("disc", "w", .5, .5, .25), ("cres", "#E70013", .5, .5, .17)],
    "TR": [("h", ["#E30A17"]), ("cres", "w", .38, .5, .22), ("star", "w", .58, .5, .08)],
    "TM": [("h", ["#00843D"]), ("rect", "#D22630", .12, 0, .16, 1), ("cres", "w", .45, .25, .12)],
    "TV": [("h", ["#5B97B1"]), ("union",), ("star", "#FFCE00", .7, .3, .05), ("star", "#FFCE00", .85, .5, .05),
           ("star", "#FFCE00", .6, .7, .05), ("star", "#FFCE00", .8, .8, .05)],
    "UG": [("h", ["k", "#FCDC04", "#D90000"] * 2), ("disc", "w", .5, .5, .18)],
    "UA": [("h", ["#0057B7", "#FFD700"])],
    "AE": [("h", ["#00732F", "w", "k"]), ("rect", "#FF0000", 0, 0, .25, 1)],
    "GB": [("union_full",)],
    "US": [("h", ["#B22234", "w"] * 6 + ["#B22234"]), ("rect", "#3C3B6E", 0, 0, .4, .54), ("dots", "w", 0, 0, .4, .54)],
    "UY": [("h", ["w", "#0038A8"] * 4 + ["w"]), ("rect", "w", 0, 0, .37, .555), ("disc", "#FCD116", .185, .28, .12)],
    "UZ": [("h", ["#0099B5", "#CE1126", "w", "#CE1126", "#1EB53A"], [10, 1, 10, 1, 10]), ("cres", "w", .15, .17, .1)],
    "VU": [("h", ["#D21034", "#009543"]), ("ytri", "k", .12), ("tri", "k", .4), ("ring", "#FDCE12", .15, .5, .08)],
    "VE": [("h", ["#FFCC00", "#00247D", "#CF142B"]), ("arc", "w", .5, .55, .16)],
    "VN": [("h", ["#DA251D"]), ("star", "#FFFF00", .5, .5, .28)],
    "YE": [("h", ["#CE1126", "w", "k"])],
    "ZM": [("h", ["#198A00"]), ("rect", "#DE2010", .7, .4, .1, .6), ("rect", "k", .8, .4, .1, .6),
           ("rect", "#EF7D00", .9, .4, .1, .6), ("disc", "#EF7D00", .85, .25, .07)],
    "ZW": [("h", ["#006400", "#FFD200", "#D40000", "k", "#D40000", "#FFD200", "#006400"]), ("tri", "w", .45),
           ("tri", "w", .42), ("star", "#D40000", .14, .5, .09)],
}


def _c(name):
    return C.get(name, name)


def _f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def _pts(points):
    return " ".join(f"{_f(x * W)},{_f(y * H)}" for x, y in points)


def _star_points(cx, cy, r, n=5, inner=0.4, turn=-90.0):
    out = []
    for i in range(2 * n):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(turn + i * 180.0 / n)
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return " ".join(f"{_f(x)},{_f(y)}" for x, y in out)


def _stripes(colours, weights, vertical):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))
    out, pos = [], 0.0
    for col, wt in zip(colours, weights):
        size = wt / total
        if vertical:
            out.append(f'<rect x="{_f(pos * W)}" y="0" width="{_f(size * W + 0.3)}" height="{H}" fill="{_c(col)}"/>')
        else:
            out.append(f'<rect x="0" y="{_f(pos * H)}" width="{W}" height="{_f(size * H + 0.3)}" fill="{_c(col)}"/>')
        pos += size
    return out


def _union(x0, y0, w, h):
    """The union of crosses, scaled into the box (x0, y0, w, h) of the field in pixels."""
    sx, sy = w / 60.0, h / 30.0
    g = f'<g transform="translate({_f(x0)},{_f(y0)}) scale({_f(sx)},{_f(sy)})">'
    g += '<rect width="60" height="30" fill="#012169"/>'
    g += '<path d="M0,0 L60,30 M60,0 L0,30" stroke="#FFFFFF" stroke-width="6"/>'
    g += '<path d="M0,0 L60,30 M60,0 L0,30" stroke="#C8102E" stroke-width="2"/>'
    g += '<path d="M30,0 V30 M0,15 H60" stroke="#FFFFFF" stroke-width="10"/>'
    g += '<path d="M30,0 V30 M0,15 H60" stroke="#C8102E" stroke-width="6"/></g>'
    return g


def _step(step):
    kind, args = step[0], step[1:]
    if kind in ("h", "v"):
        return _stripes(args[0], args[1] if len(args) > 1 else None, kind == "v")
    if kind == "tri":
        col, depth = args
        return [f'<polygon points="0,0 {_f(depth * W)},{_f(H / 2)} 0,{H}" fill="{_c(col)}"/>']
    if kind == "rect":
        col, x, y, w, h = args
        return [f'<rect x="{_f(x * W)}" y="{_f(y * H)}" width="{_f(w * W)}" height="{_f(h * H)}" fill="{_c(col)}"/>']
    if kind in ("disc", "blob", "eye", "soyombo"):
        col, cx, cy, r = args[:4] if kind != "eye" else ("#FFFFFF",) + tuple(args[:3])
        return [f'<circle cx="{_f(cx * W)}" cy="{_f(cy * H)}" r="{_f(r * H)}" fill="{_c(col)}"/>']
    if kind == "ring":
        col, cx, cy, r = args
        return [f'<circle cx="{_f(cx * W)}" cy="{_f(cy * H)}" r="{_f(r * H)}" fill="none" stroke="{_c(col)}" '
                f'stroke-width="{_f(max(1.2, r * H * 0.3))}"/>']
    if kind in ("star", "leaf"):
        col, cx, cy, r = args
        n = 11 if kind == "leaf" else 5
        inner = 0.55 if kind == "leaf" else 0.4
        return [f'<polygon points="{_star_points(cx * W, cy * H, r * H, n, inner)}" fill="{_c(col)}"/>']
    if kind == "pentagram":
        col, cx, cy, r = args
        pts = _star_points(cx * W, cy * H, r * H, 5, 0.38)
        return [f'<polygon points="{pts}" fill="none" stroke="{_c(col)}" stroke-width="1.4"/>']
    if kind == "hexagram":
        col, cx, cy, r = args
        x, y, rr = cx * W, cy * H, r * H
        up = _pts([((x) / W, (y - rr) / H), ((x + rr * .87) / W, (y + rr / 2) / H), ((x - rr * .87) / W, (y + rr / 2) / H)])
        dn = _pts([((x) / W, (y + rr) / H), ((x + rr * .87) / W, (y - rr / 2) / H), ((x - rr * .87) / W, (y - rr / 2) / H)])
        return [f'<polygon points="{p}" fill="none" stroke="{_c(col)}" stroke-width="1.4"/>' for p in (up, dn)]
    if kind == "cres":
        col, cx, cy, r = args[:4]
        x, y, rr = cx * W, cy * H, r * H
        mask = f"m{abs(hash((cx, cy, r))) % 100000}"
        return [f'<mask id="{mask}"><rect width="{W}" height="{H}" fill="#FFFFFF"/>'
                f'<circle cx="{_f(x + rr * 0.35)}" cy="{_f(y)}" r="{_f(rr * 0.8)}" fill="#000000"/></mask>'
                f'<circle cx="{_f(x)}" cy="{_f(y)}" r="{_f(rr)}" fill="{_c(col)}" mask="url(#{mask})"/>']
    if kind == "ncross":
        col, width = args[:2]
        x = args[2] if len(args) > 2 else 0.36
        t = width * H
        return [f'<rect x="{_f(x * W - t / 2)}" y="0" width="{_f(t)}" height="{H}" fill="{_c(col)}"/>',
                f'<rect x="0" y="{_f(H / 2 - t / 2)}" width="{W}" height="{_f(t)}" fill="{_c(col)}"/>']
    if kind == "cross":
        col, width = args[:2]
        t = width * H
        return [f'<rect x="{_f(W / 2 - t / 2)}" y="0" width="{_f(t)}" height="{H}" fill="{_c(col)}"/>',
                f'<rect x="0" y="{_f(H / 2 - t / 2)}" width="{W}" height="{_f(t)}" fill="{_c(col)}"/>']
    if kind == "gcross":
        col, cx, cy, half = args
        x, y, l = cx * W, cy * H, half * H
        t = l * 2 / 3
        return [f'<rect x="{_f(x - t / 2)}" y="{_f(y - l)}" width="{_f(t)}" height="{_f(2 * l)}" fill="{_c(col)}"/>',
                f'<rect x="{_f(x - l)}" y="{_f(y - t / 2)}" width="{_f(2 * l)}" height="{_f(t)}" fill="{_c(col)}"/>']
    if kind == "cross4":
        out = []
        for cx, cy in ((.25, .25), (.75, .25), (.25, .75), (.75, .75)):
            out += _step(("gcross", args[0], cx, cy, .08))
        return out
    if kind == "saltire":
        col, width = args
        if width <= 0:
            return []
        return [f'<path d="M0,0 L{W},{H} M{W},0 L0,{H}" stroke="{_c(col)}" stroke-width="{_f(width * H)}"/>']
    if kind == "band":
        col, width = args
        return [f'<path d="M-2,{H + 2} L{W + 2},-2" stroke="{_c(col)}" stroke-width="{_f(width * H)}"/>']
    if kind == "bandd":
        col, width = args
        return [f'<path d="M-2,-2 L{W + 2},{H + 2}" stroke="{_c(col)}" stroke-width="{_f(width * H)}"/>']
    if kind == "diag":
        a, b = args
        return [f'<polygon points="0,0 {W},0 0,{H}" fill="{_c(a)}"/>', f'<polygon points="{W},0 {W},{H} 0,{H}" fill="{_c(b)}"/>']
    if kind == "diagr":
        a, b = args
        return [f'<polygon points="0,0 {W},0 {W},{H}" fill="{_c(a)}"/>', f'<polygon points="0,0 {W},{H} 0,{H}" fill="{_c(b)}"/>']
    if kind == "xtri":
        sides, tb = args[:2]
        x, y, w, h = (args[2:6] if len(args) >= 6 else (0, 0, 1, 1))
        x0, y0, x1, y1 = x * W, y * H, (x + w) * W, (y + h) * H
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        return [f'<rect x="{_f(x0)}" y="{_f(y0)}" width="{_f(x1 - x0)}" height="{_f(y1 - y0)}" fill="{_c(sides)}"/>',
                f'<polygon points="{_f(x0)},{_f(y0)} {_f(x1)},{_f(y0)} {_f(mx)},{_f(my)}" fill="{_c(tb)}"/>',
                f'<polygon points="{_f(x0)},{_f(y1)} {_f(x1)},{_f(y1)} {_f(mx)},{_f(my)}" fill="{_c(tb)}"/>']
    if kind == "poly":
        col, points = args
        return [f'<polygon points="{_pts(points)}" fill="{_c(col)}"/>']
    if kind == "peak":
        col, cx, base, half = args[:4]
        top = args[4] if len(args) > 4 else 0.15
        return [f'<polygon points="{_pts([(cx, top), (cx + half, base), (cx - half, base)])}" fill="{_c(col)}"/>']
    if kind in ("diamond", "diamond2"):
        if kind == "diamond":
            col, m = args[0], 1 - args[1] * 2
            pts = [(.5, m / 2 + .02), (1 - m / 2 * 0.5 - .02, .5), (.5, 1 - m / 2 - .02), (m / 2 * 0.5 + .02, .5)]
            pts = [(.5, .1), (.92, .5), (.5, .9), (.08, .5)]
        else:
            col, cx, cy, r = args
            pts = [(cx, cy - r), (cx + r * H / W, cy), (cx, cy + r), (cx - r * H / W, cy)]
        return [f'<polygon points="{_pts(pts)}" fill="{_c(col)}"/>']
    if kind == "shield":
        col, cx, cy, r = args
        x, y, rr = cx * W, cy * H, r * H
        return [f'<path d="M{_f(x - rr * .8)},{_f(y - rr)} H{_f(x + rr * .8)} V{_f(y)} Q{_f(x + rr * .8)},{_f(y + rr)} '
                f'{_f(x)},{_f(y + rr * 1.1)} Q{_f(x - rr * .8)},{_f(y + rr)} {_f(x - rr * .8)},{_f(y)} Z" fill="{_c(col)}" '
                f'stroke="#FFFFFF" stroke-width="0.8"/>']
    if kind == "crown":
        col, cx, cy, r = args
        x, y, rr = cx * W, cy * H, r * H
        pts = [(x - rr, y + rr * .6), (x - rr, y - rr * .4), (x - rr * .5, y), (x, y - rr * .8), (x + rr * .5, y),
               (x + rr, y - rr * .4), (x + rr, y + rr * .6)]
        return [f'<polygon points="{" ".join(f"{_f(a)},{_f(b)}" for a, b in pts)}" fill="{_c(col)}"/>']
    if kind == "checker":
        cx, cy, r = args
        s = r * H * 2 / 5
        x0, y0 = cx * W - r * H, cy * H - r * H
        out = [f'<rect x="{_f(x0)}" y="{_f(y0)}" width="{_f(5 * s)}" height="{_f(5 * s)}" fill="#FFFFFF"/>']
        for i in range(5):
            for j in range(5):
                if (i + j) % 2 == 0:
                    out.append(f'<rect x="{_f(x0 + i * s)}" y="{_f(y0 + j * s)}" width="{_f(s)}" height="{_f(s)}" fill="#FF0000"/>')
        return out
    if kind == "quarters":
        tl, tr = args[0], args[1]
        bl = args[2] if len(args) > 2 else tr
        br = args[3] if len(args) > 3 else tl
        return [f'<rect x="0" y="0" width="{W / 2}" height="{H / 2}" fill="{_c(tl)}"/>',
                f'<rect x="{W / 2}" y="0" width="{W / 2}" height="{H / 2}" fill="{_c(tr)}"/>',
                f'<rect x="0" y="{H / 2}" width="{W / 2}" height="{H / 2}" fill="{_c(bl)}"/>',
                f'<rect x="{W / 2}" y="{H / 2}" width="{W / 2}" height="{H / 2}" fill="{_c(br)}"/>']
    if kind == "union":
        return [_union(0, 0, W / 2, H / 2)]
    if kind == "union_full":
        return [_union(0, 0, W, H)]
    if kind == "zigzag":
        col, x = args
        pts, n = [(0, 0)], 9
        for i in range(n):
            pts += [(x, i / n), (x + 0.08, (i + 0.5) / n)]
        pts += [(x, 1), (0, 1)]
        return [f'<polygon points="{_pts(pts)}" fill="{_c(col)}"/>']
    if kind == "waves":
        col = args[0]
        return [f'<path d="M0,{_f(H * (0.62 + i * .12))} q7.5,-3 15,0 t15,0 t15,0 t15,0" fill="none" stroke="{_c(col)}" '
                f'stroke-width="2"/>' for i in range(3)]
    if kind == "taeguk":
        cx, cy, r = args
        x, y, rr = cx * W, cy * H, r * H * 1.2
        out = [f'<circle cx="{_f(x)}" cy="{_f(y)}" r="{_f(rr)}" fill="#003478"/>',
               f'<path d="M{_f(x - rr)},{_f(y)} A{_f(rr)},{_f(rr)} 0 0 1 {_f(x + rr)},{_f(y)} '
               f'A{_f(rr / 2)},{_f(rr / 2)} 0 0 1 {_f(x)},{_f(y)} A{_f(rr / 2)},{_f(rr / 2)} 0 0 0 {_f(x - rr)},{_f(y)} Z" '
               f'fill="#CD2E3A"/>']
        for ax, ay in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            bx, by = x + ax * rr * 1.75, y + ay * rr * 1.2
            out.append(f'<rect x="{_f(bx - 3)}" y="{_f(by - 3)}" width="6" height="6" fill="#000000" '
                       f'transform="rotate({45 * ax * ay} {_f(bx)} {_f(by)})"/>')
        return out
    if kind == "rays":
        col, cx, cy = args
        x, y = cx * W, cy * H
        return [f'<path d="M{_f(x)},{_f(y)} L{_f(x + 60 * math.cos(math.radians(a)))},{_f(y + 60 * math.sin(math.radians(a)))}" '
                f'stroke="{_c(col)}" stroke-width="4"/>' for a in range(0, 360, 45)]
    if kind == "border":
        col, t = args
        return [f'<rect x="{_f(t * H / 2)}" y="{_f(t * H / 2)}" width="{_f(W - t * H)}" height="{_f(H - t * H)}" '
                f'fill="none" stroke="{_c(col)}" stroke-width="{_f(t * H)}"/>']
    if kind == "fan":
        cols = args[0]
        out, n = [], len(cols)
        for i, col in enumerate(cols):
            a0, a1 = i / n, (i + 1) / n
            pts = []
            for a in (a0, a1):
                # points along the top then the fly edge
                t = a * 2
                pts.append((min(t, 1.0), 0.0) if t <= 1 else (1.0, t - 1))
            out.append(f'<polygon points="0,{H} {_pts([pts[0]])} {"%s,0" % W if a0 < .5 < a1 else ""} {_pts([pts[1]])}" '
                       f'fill="{_c(col)}"/>')
        return out
    if kind == "ytri":
        col = args[0]
        t = args[1] if len(args) > 1 else .2
        return [f'<rect x="0" y="{_f(H / 2 - t * H / 2)}" width="{W}" height="{_f(t * H)}" fill="{_c(col)}"/>']
    if kind == "dots":
        col, x, y, w, h = args
        out = []
        for i in range(5):
            for j in range(4):
                out.append(f'<circle cx="{_f((x + w * (i + .5) / 5) * W)}" cy="{_f((y + h * (j + .5) / 4) * H)}" r="0.9" '
                           f'fill="{_c(col)}"/>')
        return out
    if kind == "arc":
        col, cx, cy, r = args
        out = []
        for i in range(7):
            a = math.radians(200 + i * 140 / 6)
            out.append(f'<circle cx="{_f(cx * W + r * H * 1.6 * math.cos(a))}" cy="{_f(cy * H + r * H * 1.6 * math.sin(a))}" '
                       f'r="1.2" fill="{_c(col)}"/>')
        return out
    raise ValueError(f"unknown flag step {kind!r}")


def flag_svg(code, width=72, height=48):
    """The flag of the country `code` as an SVG document of the given pixel size, with a thin frame."""
    body = []
    for step in FLAGS[code]:
        body += _step(step)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="-1 -1 {W + 2} {H + 2}">'
            f'<clipPath id="field"><rect width="{W}" height="{H}" rx="3"/></clipPath>'
            f'<g clip-path="url(#field)"><rect width="{W}" height="{H}" fill="#FFFFFF"/>{"".join(body)}</g>'
            f'<rect width="{W}" height="{H}" rx="3" fill="none" stroke="#000000" stroke-opacity="0.18" stroke-width="1"/>'
            f'</svg>')
