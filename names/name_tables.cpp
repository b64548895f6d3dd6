// The name parser's eight built-in token tables: the token-type names and
// seven tables of lexemes with their values. Trivial names carry their
// structure as SMILES; those whose structure is not stored here have an empty
// value, and the SMILES builder refuses them.
#include "names/name_tables.h"

namespace tarvic
{
namespace name_tables
{

// These names are the vocabulary for the type attributes of the seven tables below. Each type used
// there is listed here, while text is listed although no table here uses it. The constants get
// external linkage only because the header declares them extern first; a namespace-scope const is
// otherwise private to its file. Each raw string starts with the XML declaration directly after
// the opening parenthesis, since XML allows nothing before it, not even a newline. The XML
// delimiter is needed too: values such as ")" in the separators contain a parenthesis followed by
// a quote, which would end a plain raw string.
const char* const token_types_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTypes>
  <tokenType>factor</tokenType>
  <tokenType>basic</tokenType>
  <tokenType>group</tokenType>
  <tokenType>ending</tokenType>
  <tokenType>ringAssembly</tokenType>
  <tokenType>punctuation</tokenType>
  <tokenType>openingBracket</tokenType>
  <tokenType>closingBracket</tokenType>
  <tokenType>prime</tokenType>
  <tokenType>locant</tokenType>
  <tokenType>basicElement</tokenType>
  <tokenType>text</tokenType>
  <tokenType>bases</tokenType>
  <tokenType>suffixes</tokenType>
  <tokenType>flag</tokenType>
  <tokenType>skeletal_prefix</tokenType>
  <tokenType>trivial</tokenType>
</tokenTypes>
)XML";

// A systematic name takes its chain length from a base and its bond order from a suffix. In
// propene, prop gives 3 atoms and ene gives order 2, written C=CC; propyne has order 3 and becomes
// C#CC. Bases stop at four because longer chains take their length from the multiplier table, as
// hexa does in cyclohexane. The suffix yl carries no bond order: it marks a substituent, such as
// methyl in 2-methylpropane. A vertical bar separates spellings that share one value, so yne and
// yn both mean a triple bond. Both tables are named alkanes, and only the type attribute tells
// them apart.
const char* const alkanes_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="alkanes" type="bases">
    <token value="1">meth</token>
    <token value="2">eth</token>
    <token value="3">prop</token>
    <token value="4">but</token>
  </tokenTable>
  <tokenTable name="alkanes" type="suffixes">
    <token value="1">ane</token>
    <token value="2">ene</token>
    <token value="3">yne|yn</token>
    <token value="">yl</token>
  </tokenTable>
</tokenTables>
)XML";

// Basic values add up and factor values multiply. Henicosane is hen 1 plus icosa 20, a chain of
// 21; tetracontane is tetra 4 times conta 10, which is 40; decaliane is deca 10 times lia 1000,
// which is 10,000. Ready-made entries must agree with that arithmetic: henhecta is 101, the same
// as hen 1 plus hecta 100, and henkilia is 1001. The same basic lexemes also count substituents,
// as di does in 2,3-dimethylbutane. The value of kis is its own text and not a number, so code
// that converts multiplier values must not treat the ending type as numeric.
const char* const multipliers_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="multiplier" type="factor">
    <token value="10">conta</token>
    <token value="100">cta</token>
    <token value="1000">lia</token>
  </tokenTable>
  <tokenTable name="multiplier" type="basic">
    <token value="1">mono|hen</token>
    <token value="2">di|do</token>
    <token value="3">tri</token>
    <token value="4">tetra</token>
    <token value="5">penta</token>
    <token value="6">hexa</token>
    <token value="7">hepta</token>
    <token value="8">octa</token>
    <token value="9">nona</token>
    <token value="10">deca</token>
    <token value="11">undeca</token>
    <token value="20">icosa</token>
    <token value="100">hecta</token>
    <token value="101">henhecta</token>
    <token value="1000">kilia</token>
    <token value="1001">henkilia</token>
  </tokenTable>
  <tokenTable name="multiplier" type="group">
    <token value="2">bis</token>
    <token value="3">tris</token>
  </tokenTable>
  <tokenTable name="multiplier" type="ending">
    <token value="kis">kis</token>
  </tokenTable>
  <tokenTable name="multiplier" type="ringAssembly">
    <token value="2">bi</token>
    <token value="3">ter</token>
    <token value="4">quater</token>
    <token value="5">quinque</token>
    <token value="6">sexi</token>
    <token value="7">septi</token>
    <token value="8">octi</token>
    <token value="9">novi</token>
    <token value="10">deci</token>
  </tokenTable>
</tokenTables>
)XML";

// Each value repeats its lexeme, so later stages can tell a comma from a hyphen, or one bracket
// from another, by value as well as by type. Locants are stored as single digits, so a position
// such as 10 reaches the parser as 1 followed by 0 and has to be put together from consecutive
// tokens. Zero is a valid digit, but 0 alone is no position: 0-methylbutane is refused when the
// tree is built. The characters here need no XML escaping, and the prime can stand bare because
// the attributes use double quotes; a lexeme with an ampersand or a less-than sign would need an
// entity.
const char* const separators_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="separator" type="punctuation">
    <token value=",">,</token>
    <token value=".">.</token>
    <token value=":">:</token>
    <token value=";">;</token>
    <token value="-">-</token>
  </tokenTable>
  <tokenTable name="separator" type="openingBracket">
    <token value="(">(</token>
    <token value="[">[</token>
    <token value="{">{</token>
  </tokenTable>
  <tokenTable name="separator" type="closingBracket">
    <token value=")">)</token>
    <token value="]">]</token>
    <token value="}">}</token>
  </tokenTable>
  <tokenTable name="separator" type="prime">
    <token value="'">'</token>
  </tokenTable>
  <tokenTable name="separator" type="locant">
    <token value="1">1</token>
    <token value="2">2</token>
    <token value="3">3</token>
    <token value="4">4</token>
    <token value="5">5</token>
    <token value="6">6</token>
    <token value="7">7</token>
    <token value="8">8</token>
    <token value="9">9</token>
    <token value="0">0</token>
  </tokenTable>
</tokenTables>
)XML";

// These values are codes that tell the flags apart, not quantities, so changing a number means
// changing the code that interprets it. Cyclo closes the chain that follows into a ring:
// cyclohexane becomes C1CCCCC1, with the digit 1 on the first and the last atom, and cyclohexene
// becomes C1=CCCCC1. Repeating the flag, as in cyclocyclohexane, makes the tree builder refuse the
// name. Trivial names do not depend on cis and trans for their geometry; the SMILES of fumaric
// acid, for instance, holds it in its slash bonds.
const char* const flags_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="flags" type="flag">
    <token value="1">cyclo</token>
    <token value="2">cis</token>
    <token value="3">trans</token>
  </tokenTable>
</tokenTables>
)XML";

// Rings are written with explicit double bonds: in C1C=CC=CC=1 the last =1 makes the closing bond
// double. A ring digit may be reused once closed; in biphenylene, C12=CC=CC=C1C1=CC=CC=C12, the
// second C1 closes ring 1 and the next atom opens a new one. Stereo marks depend on the order of
// neighbours, so swapping the last two groups of alanine, N[C@H](C(O)=O)C, would need @@ instead.
// The backslash in aconitic acid stays single because the string is raw. Lexemes are lower case
// and may contain spaces or hyphens, as in formic acid and p-cymene. Synonyms repeat the same
// value.
const char* const trivial_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="trivial_alkenes" type="trivial">
    <token value="C=C=C">allene</token>
  </tokenTable>
  <tokenTable name="trivial_alkynes" type="trivial">
    <token value="C#C">acetylene</token>
  </tokenTable>
  <tokenTable name="trivial_aromatic" type="trivial">
    <token value="C1C=CC=CC=1">benzol</token>
    <token value="C1C=CC=CC=1">benzene</token>
    <token value="C1(C)C=CC=CC=1">toluene</token>
    <token value="C1(C)C=CC=CC=1">toluol</token>
    <token value="">xylol</token>
    <token value="C1(C)=CC(C)=CC(C)=C1">mezytylen</token>
    <token value="C=CC1C=CC=CC=1">styrol</token>
    <token value="CC(C)C1C=CC=CC=1">cumene</token>
    <token value="CC1C=CC(=CC=1)C(C)C">p-cymene</token>
  </tokenTable>
  <tokenTable name="trivial_policyclic_aromatic" type="trivial">
    <token value="C1=CC=C2C=CC=C12">pentalene</token>
    <token value="C1C=CC2=CC=CC=C21">indene</token>
    <token value="C1=CC=C2C=CC=CC2=C1">naphthalene</token>
    <token value="C1=CC2=CC=CC=CC2=C1">azulene</token>
    <token value="C1=CC=C2C=C3C=CC=C3C=C12">s-indacene</token>
    <token value="C1=CC=C2C3=CC=CC3=CC=C12">as-indacene</token>
    <token value="C12=CC=CC=C1C1=CC=CC=C12">biphenylene</token>
    <token value="C1=CC2=CC=CC3=CC=CC1=C23">acenaphthylene</token>
    <token value="C1C2=CC=CC=C2C2=CC=CC=C12">fluorene</token>
    <token value="C1C=CC2=CC=CC3=CC=CC1=C23">phenalene</token>
    <token value="C1=CC=CC2=CC=CC=CC2=C1">heptalene</token>
    <token value="C1=CC=C2C(=C1)C=CC1=CC=CC=C12">phenanthrene</token>
    <token value="C1=CC=C2C=C3C=CC=CC3=CC2=C1">anthracene</token>
    <token value="C1=CC=C2C(=C1)C1=CC=CC3=CC=CC2=C31">fluoranthene</token>
    <token value="C1=CC2=CC3=CC=CC=C3C3=CC=CC1=C23">acephenanthrylene</token>
    <token value="C1=CC2=C3C=CC=CC3=CC3=CC=CC1=C23">aceanthrylene</token>
    <token value="C1=CC=C2C(=C1)C1=CC=CC=C1C1=CC=CC=C21">triphenylene</token>
    <token value="C1=CC2=CC=C3C=CC=C4C=CC(=C1)C2=C34">pyrene</token>
    <token value="C1=CC=C2C(=C1)C=CC1=C2C=CC2=CC=CC=C21">chrysene</token>
    <token value="C1C2C(=CC3C(C=2)=CC2C(=CC=CC=2)C=3)C=CC=1">naphthacene</token>
    <token value="C1C2C(=CC3C(C=2)=CC2C(=CC=CC=2)C=3)C=CC=1">tetracene</token>
    <token value="C1=CC=C2C(=C1)C=CC1=C2C=CC2=C1C=CC1=CC=CC=C12">picene</token>
    <token value="C1C=CC2=CC=CC3=C2C=1C2=CC=CC4=CC=CC3=C24">perylene</token>
    <token value="C1=CC=2C=CC=3C=CC=4C=CC=5C=CC=6C=CC1=C7C2C3C4C5C67">coronene</token>
    <token value="C12C3=CC=C4C=1C1=C5C6=C2C(C=C3)=CC2=C6C3=C6C5=C(C=C1C=C4)C=CC6=CC=C3C=C2">ovalene</token>
    <token value="C12=CC=CC=C1C1C3C(=C2)C=CC2C=3C3C(C=1)=CC=C1C=3C(C=2)=C2C(=C1)C=CC=C2">pyranthrene</token>
    <token value="C12=CC=CC3=C1C(=C1C4=C3C3C(=CC=CC=3)C4=CC=C1)C1C2=CC=CC=1">rubicene</token>
    <token value="C12=CC=CC3C1=C(C=CC=3)C=C1C(C=CC=C1)=C2">pleiadene</token>
  </tokenTable>
  <tokenTable name="trivial_heterocyclic" type="trivial">
    <token value="N1C=CC=C1">pyrrol</token>
    <token value="">pyrroline</token>
    <token value="N1C=CN=C1">imidazol</token>
    <token value="N1C=CC=N1">pyrazol</token>
    <token value="N1CCCC1">pyrrolidine</token>
    <token value="S1C=CC=C1">thiophen</token>
    <token value="">imidazoline</token>
    <token value="N1CCCN1">pyrazolidine</token>
    <token value="">pyrazoline</token>
    <token value="N1=CC=CC=C1">pyridine</token>
    <token value="N1=CC=NC=C1">pyrazine</token>
    <token value="N1=CN=CC=C1">pyrimidine</token>
    <token value="N1=NC=CC=C1">pyridazine</token>
    <token value="N12CCC(CC1)CC2">quinuclidine</token>
    <token value="N1CCCCC1">piperidine</token>
    <token value="N1CCNCC1">piperazine</token>
    <token value="N12C=CC=CC1=CC=C2">indolizine</token>
    <token value="N1C=CC2=CC=CC=C21">indol</token>
    <token value="C1=C2C=CC=CC2=CN1">isoindol</token>
    <token value="">naphthyridine</token>
    <token value="C1=NN=CC2=CC=CC=C12">phthalazine</token>
    <token value="N1=CC=CC2=CC=CC=C12">quinoline</token>
    <token value="C1=NC=CC2=CC=CC=C12">isoquinoline</token>
    <token value="N1N=CC2=CC=CC=C21">indazol</token>
    <token value="N1=CN=C2N=CNC2=C1">purine</token>
    <token value="N1CCC2=CC=CC=C21">indoline</token>
    <token value="C1NCC2=CC=CC=C12">isoindoline</token>
    <token value="C1C=CC=C2C=CC=CN12">quinolizine</token>
    <token value="N1=NC=CC2=CC=CC=C12">cinnoline</token>
    <token value="N1=CN=CC2=NC=CN=C12">pteridine</token>
    <token value="N1C=NC2=CC=CC3=CC=CC1=C23">perimidine</token>
    <token value="N1=CN=CC2=CC=CC=C12">quinazoline</token>
    <token value="C1=CC=C2C(=C1)N=CC1=CC=CC=C12">phenanthridine</token>
    <token value="N1C2=CC=CC=C2C2=CC=CC=C12">carbazol</token>
    <token value="N1C2=CC=CC=C2C2=CC=NC=C12">beta-carboline</token>
    <token value="O1C=CC=C1">furane</token>
    <token value="O1N=CC=N1">furazane</token>
    <token value="C1=CC=C2N=C3C=CC=CC3=CC2=C1">acridine</token>
    <token value="">phenanthroline</token>
    <token value="C1=CC=C2N=C3C=CC=CC3=NC2=C1">phenazine</token>
    <token value="O1CC=CC=C1">pyrane</token>
    <token value="S1C2=CC=CC=C2SC2=CC=CC=C12">thianthren</token>
    <token value="O1CC=CC2=CC=CC=C12">chromen</token>
    <token value="O1C2=CC=CC=C2CC2=CC=CC=C12">xanthene</token>
    <token value="O1C2=CC=CC=C2SC2=CC=CC=C12">phenoxathiine</token>
    <token value="C1C2C(=NC3C([As]=2)=CC=CC=3)C=CC=1">phenarsazine</token>
    <token value="N1C2=CC=CC=C2SC2=CC=CC=C12">phenothiazine</token>
    <token value="S1C=CN=C1">thiazol</token>
    <token value="S1N=CC=C1">isothiazol</token>
    <token value="O1C=CN=C1">oxazol</token>
    <token value="O1N=CC=C1">isooxazol</token>
    <token value="N1C2=CC=CC=C2OC2=CC=CC=C12">phenoxazin</token>
    <token value="O1CCCC2=CC=CC=C12">chroman</token>
    <token value="O1CCNCC1">morpholine</token>
  </tokenTable>
  <tokenTable name="trivial_carboxylic_acids" type="trivial">
    <token value="C(O)=O">formic acid</token>
    <token value="CC(O)(=O)">acetic acid</token>
    <token value="CCC(O)=O">propionic acid</token>
    <token value="CCCC(O)=O">butyric acid</token>
    <token value="CCCCC(O)=O">valeric acid</token>
    <token value="CCCCCC(O)=O">caproic acid</token>
    <token value="CCCCCCC(O)=O">enanthic acid</token>
    <token value="CCCCCCCC(O)=O">caprylic acid</token>
    <token value="CCCCCCCCC(O)=O">pelargonic acid</token>
    <token value="CCCCCCCCCC(O)=O">capric acid</token>
    <token value="CCCCCCCCCCC(O)=O">undecylic acid</token>
    <token value="CCCCCCCCCCCC(O)=O">lauric acid</token>
    <token value="CCCCCCCCCCCCC(O)=O">tridecylic acid</token>
    <token value="CCCCCCCCCCCCCC(O)=O">myristic acid</token>
    <token value="CCCCCCCCCCCCCCCC(O)=O">palmitic acid</token>
    <token value="CCCCCCCCCCCCCCCCC(O)=O">margaric acid</token>
    <token value="CCCCCCCCCCCCCCCCCC(O)=O">stearic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCC(O)=O">arachidic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCC(O)=O">behenic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCC(O)=O">lignoceric acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCCCC(O)=O">cerotic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCCCCCC(O)=O">montanic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC(O)=O">melissic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC(O)=O">psyllic acid</token>
    <token value="CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC(O)=O">ceromelissic acid</token>
  </tokenTable>
  <tokenTable name="trivial_dicarboxylic_acids" type="trivial">
    <token value="C(O)(=O)C(O)=O">oxalic acid</token>
    <token value="C(O)(=O)CC(O)=O">malonic acid</token>
    <token value="C(O)(=O)CCC(O)=O">succinic acid</token>
    <token value="C(O)(=O)CCCC(O)=O">glutaric acid</token>
    <token value="C(O)(=O)CCCCC(O)=O">adipic acid</token>
    <token value="C(O)(=O)CCCCCC(O)=O">pimelic acid</token>
    <token value="C(O)(=O)CCCCCCC(O)=O">suberic acid</token>
    <token value="C(O)(=O)CCCCCCCC(O)=O">azelaic acid</token>
    <token value="C(O)(=O)CCCCCCCCC(O)=O">sebacic acid</token>
    <token value="C(O)(=O)CCCCCCCCCCCC(O)=O">brassilic acid</token>
    <token value="C(O)(=O)CCCCCCCCCCCCCCC(O)=O">thapsic acid</token>
    <token value="C(O)(=O)/C=C/C(O)=O">fumaric acid</token>
  </tokenTable>
  <tokenTable name="trivial_tricarboxylic_acids" type="trivial">
    <token value="OC(CC(O)=O)(CC(O)=O)C(O)=O">citric acid</token>
    <token value="O[C@@H](C(O)=O)[C@H](CC(O)=O)C(O)=O">isocitric acid</token>
    <token value="O=C(C/C(/C(O)=O)=C\C(O)=O)O">aconitic acid</token>
    <token value="C1(C(O)=O)=CC(C(O)=O)=CC(C(O)=O)=C1">trimesic acid</token>
    <token value="O[C@H](C(O)=O)CC(O)=O">malic acid</token>
    <token value="O[C@@H](C(O)=O)[C@@H](O)C(O)=O">tartaric acid</token>
  </tokenTable>
  <tokenTable name="trivial_alpha_amino_acids" type="trivial">
    <token value="N[C@H](C(O)=O)C">alanine</token>
    <token value="N[C@H](C(O)=O)CCCNC(N)=N">arginine</token>
    <token value="N[C@H](C(O)=O)CC(N)=O">asparagine</token>
    <token value="N[C@H](C(O)=O)CC(O)=O">aspartic acid</token>
    <token value="N[C@H](C(O)=O)CS">cysteine</token>
    <token value="N[C@H](C(O)=O)CCC(N)=O">glutamine</token>
    <token value="N[C@H](C(O)=O)CCC(O)=O">glutamic acid</token>
    <token value="NCC(O)=O">glycine</token>
    <token value="N[C@H](C(O)=O)CC1=CNC=N1">histidine</token>
    <token value="N[C@H](C(O)=O)CC(C)C">leucine</token>
    <token value="N[C@H](C(O)=O)[C@@H](C)CC">isoleucine</token>
    <token value="N[C@H](C(O)=O)CCCCN">lysine</token>
    <token value="N[C@H](C(O)=O)CCSC">methionine</token>
    <token value="N[C@H](C(O)=O)CC1=CC=CC=C1">phenylalanine</token>
    <token value="N1CCC[C@H]1C(O)=O">proline</token>
    <token value="N[C@H](C(O)=O)CO">serine</token>
    <token value="N[C@H](C(O)=O)[C@@H](C)O">threonine</token>
    <token value="N[C@H](C(O)=O)CC1=CNC2=CC=CC=C12">tryptophan</token>
    <token value="N[C@H](C(O)=O)CC1=CC=C(O)C=C1">tyrosine</token>
    <token value="N[C@H](C(O)=O)C(C)C">valine</token>
  </tokenTable>
</tokenTables>
)XML";

// A skeletal prefix replaces a chain atom by another element, so a token carries a symbol and a
// bonding number instead of a value. Bonding is the number of bonds the atom makes, from which its
// hydrogens follow. Selenium has 2: in 2-selenapropane both go to carbons, giving C[Se]C; at the
// end of the chain one is left, giving [SeH1]CC; in selenamethane both are left, giving [SeH2].
// Oxygen is written without brackets, so 2-oxabutane is COCC and the SMILES reader implies any
// hydrogens. Without a locant the first atom is replaced: oxabutane becomes OCCC. A wrong bonding
// number would therefore change the hydrogen count.
const char* const skeletal_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="skeletal" type="skeletal_prefix">
    <token bonding="1" symbol="F">fluora</token>
    <token bonding="1" symbol="Cl">chlora</token>
    <token bonding="1" symbol="Br">broma</token>
    <token bonding="1" symbol="I">ioda</token>
    <token bonding="1" symbol="At">astata</token>
    <token bonding="2" symbol="O">oxa</token>
    <token bonding="2" symbol="S">thia</token>
    <token bonding="2" symbol="Se">selena</token>
    <token bonding="2" symbol="Te">tellura</token>
    <token bonding="2" symbol="Po">polona</token>
    <token bonding="3" symbol="N">aza</token>
    <token bonding="3" symbol="P">phospha</token>
    <token bonding="3" symbol="As">arsa</token>
    <token bonding="3" symbol="Sb">stiba</token>
    <token bonding="3" symbol="Bi">bisma</token>
    <token bonding="4" symbol="C">carba</token>
    <token bonding="4" symbol="Si">sila</token>
    <token bonding="4" symbol="Ge">germa</token>
    <token bonding="4" symbol="Sn">stanna</token>
    <token bonding="4" symbol="Pb">plumba</token>
    <token bonding="3" symbol="B">bora</token>
    <token bonding="3" symbol="Al">alumina</token>
    <token bonding="3" symbol="Ga">galla</token>
    <token bonding="3" symbol="In">inda</token>
    <token bonding="3" symbol="Tl">thalla</token>
  </tokenTable>
</tokenTables>
)XML";

// The tokens run without gaps from atomic number 1 to 100, one per element, with the Latin or
// variant spelling added after a bar where there is one, as in sodium|natrium. An element name on
// its own gives one bracketed atom: sodium becomes [Na] and carbon becomes [C]. The brackets
// matter, because SMILES adds no implied hydrogens to a bracket atom; a bare C would be methane.
// Symbols must keep their exact case, since SMILES is case-sensitive: [Co] is cobalt, while CO is
// a carbon bonded to an oxygen.
const char* const basic_elements_table = R"XML(<?xml version="1.0" encoding="utf-8"?>
<tokenTables>
  <tokenTable name="basicElement" type="basicElement">
    <token number="1" symbol="H">hydrogen</token>
    <token number="2" symbol="He">helium</token>
    <token number="3" symbol="Li">lithium</token>
    <token number="4" symbol="Be">beryllium</token>
    <token number="5" symbol="B">boron</token>
    <token number="6" symbol="C">carbon</token>
    <token number="7" symbol="N">nitrogen</token>
    <token number="8" symbol="O">oxygen</token>
    <token number="9" symbol="F">fluorine</token>
    <token number="10" symbol="Ne">neon</token>
    <token number="11" symbol="Na">sodium|natrium</token>
    <token number="12" symbol="Mg">magnesium</token>
    <token number="13" symbol="Al">aluminium|aluminum</token>
    <token number="14" symbol="Si">silicon</token>
    <token number="15" symbol="P">phosphorus</token>
    <token number="16" symbol="S">sulfur</token>
    <token number="17" symbol="Cl">chlorine</token>
    <token number="18" symbol="Ar">argon</token>
    <token number="19" symbol="K">potassium|kalium</token>
    <token number="20" symbol="Ca">calcium</token>
    <token number="21" symbol="Sc">scandium</token>
    <token number="22" symbol="Ti">titanium</token>
    <token number="23" symbol="V">vanadium</token>
    <token number="24" symbol="Cr">chromium</token>
    <token number="25" symbol="Mn">manganese</token>
    <token number="26" symbol="Fe">iron</token>
    <token number="27" symbol="Co">cobalt</token>
    <token number="28" symbol="Ni">nickel</token>
    <token number="29" symbol="Cu">copper</token>
    <token number="30" symbol="Zn">zinc</token>
    <token number="31" symbol="Ga">gallium</token>
    <token number="32" symbol="Ge">germanium</token>
    <token number="33" symbol="As">arsenic</token>
    <token number="34" symbol="Se">selenium</token>
    <token number="35" symbol="Br">bromine</token>
    <token number="36" symbol="Kr">krypton</token>
    <token number="37" symbol="Rb">rubidium</token>
    <token number="38" symbol="Sr">strontium</token>
    <token number="39" symbol="Y">yttrium</token>
    <token number="40" symbol="Zr">zirconium</token>
    <token number="41" symbol="Nb">niobium</token>
    <token number="42" symbol="Mo">molybdenum</token>
    <token number="43" symbol="Tc">technetium</token>
    <token number="44" symbol="Ru">ruthenium</token>
    <token number="45" symbol="Rh">rhodium</token>
    <token number="46" symbol="Pd">palladium</token>
    <token number="47" symbol="Ag">silver|argentum</token>
    <token number="48" symbol="Cd">cadmium</token>
    <token number="49" symbol="In">indium</token>
    <token number="50" symbol="Sn">tin</token>
    <token number="51" symbol="Sb">antimony|stibium</token>
    <token number="52" symbol="Te">tellurium</token>
    <token number="53" symbol="I">iodine</token>
    <token number="54" symbol="Xe">xenon</token>
    <token number="55" symbol="Cs">caesium|cesium</token>
    <token number="56" symbol="Ba">barium</token>
    <token number="57" symbol="La">lanthanum</token>
    <token number="58" symbol="Ce">cerium</token>
    <token number="59" symbol="Pr">praseodymium</token>
    <token number="60" symbol="Nd">neodymium</token>
    <token number="61" symbol="Pm">promethium</token>
    <token number="62" symbol="Sm">samarium</token>
    <token number="63" symbol="Eu">europium</token>
    <token number="64" symbol="Gd">gadolinium</token>
    <token number="65" symbol="Tb">terbium</token>
    <token number="66" symbol="Dy">dysprosium</token>
    <token number="67" symbol="Ho">holmium</token>
    <token number="68" symbol="Er">erbium</token>
    <token number="69" symbol="Tm">thulium</token>
    <token number="70" symbol="Yb">ytterbium</token>
    <token number="71" symbol="Lu">lutetium</token>
    <token number="72" symbol="Hf">hafnium</token>
    <token number="73" symbol="Ta">tantalum</token>
    <token number="74" symbol="W">tungsten|wolfram</token>
    <token number="75" symbol="Re">rhenium</token>
    <token number="76" symbol="Os">osmium</token>
    <token number="77" symbol="Ir">iridium</token>
    <token number="78" symbol="Pt">platinum</token>
    <token number="79" symbol="Au">gold|aurum</token>
    <token number="80" symbol="Hg">mercury|hydrargyrum</token>
    <token number="81" symbol="Tl">thallium</token>
    <token number="82" symbol="Pb">lead|plumbum</token>
    <token number="83" symbol="Bi">bismuth</token>
    <token number="84" symbol="Po">polonium</token>
    <token number="85" symbol="At">astatine</token>
    <token number="86" symbol="Rn">radon</token>
    <token number="87" symbol="Fr">francium</token>
    <token number="88" symbol="Ra">radium</token>
    <token number="89" symbol="Ac">actinium</token>
    <token number="90" symbol="Th">thorium</token>
    <token number="91" symbol="Pa">protactinium</token>
    <token number="92" symbol="U">uranium</token>
    <token number="93" symbol="Np">neptunium</token>
    <token number="94" symbol="Pu">plutonium</token>
    <token number="95" symbol="Am">americium</token>
    <token number="96" symbol="Cm">curium</token>
    <token number="97" symbol="Bk">berkelium</token>
    <token number="98" symbol="Cf">californium</token>
    <token number="99" symbol="Es">einsteinium</token>
    <token number="100" symbol="Fm">fermium</token>
  </tokenTable>
</tokenTables>
)XML";

} // namespace name_tables
} // namespace tarvic
